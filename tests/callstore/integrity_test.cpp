// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "storefixture.h"

#include "callstore/callstore.h"
#include "callstore/integrity.h"

#include <gtest/gtest.h>

namespace calls {
namespace {

// Checks sha256OfFile against known digests, then verifyRecordings against real files and a store
// in a temporary folder. The verify tests store calls along with their files' hashes, then alter,
// remove or link files and compare the report with what they did. The hash is taken while the file
// is still as recorded, so any later change must show against it.
struct Digest
{
    std::string name;
    std::string bytes;
    std::string sha256;
};

class Sha256Test : public ::testing::TestWithParam<Digest>
{
protected:
    test::TempFolder folder_;
};

TEST_P(Sha256Test, OfAFile)
{
    test::writeFile(folder_ / "file", GetParam().bytes);
    EXPECT_EQ(sha256OfFile(folder_ / "file"), GetParam().sha256);
}

// FIPS 180-2's examples; the million a's span many blocks of the read.
INSTANTIATE_TEST_SUITE_P(
    Files, Sha256Test,
    ::testing::Values(
        Digest{"Empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        Digest{"Abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        Digest{"MillionAs", std::string(1'000'000, 'a'),
               "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"}),
    byName);

TEST(Sha256, AFileThatCannotBeReadIsNamed)
{
    try {
        sha256OfFile("/nonexistent/recording.wav");
        // FAIL returns from the test instead of throwing, so the catch below does not swallow it.
        FAIL() << "no error";
    } catch (const std::system_error &error) {
        EXPECT_NE(std::string(error.what()).find("cannot read /nonexistent/recording.wav"),
                  std::string::npos)
            << error.what();
    }
}

class VerifyTest : public ::testing::Test
{
protected:
    // A recorded call whose recording holds `bytes`, hashed when closed.
    std::int64_t recorded(const std::string &path, const std::string &bytes, bool hashed = true)
    {
        test::writeFile(folder_ / path, bytes);
        // Every call here has the same seizure time; a new channel for each keeps them distinct.
        CallRecord call = test::answeredCall("2026-12-14T09:31:05Z", ++channel_, "1", "2");
        call.recording = path;
        return store_.add("Matriz", call, hashed ? sha256OfFile(folder_ / path) : "").id;
    }

    test::TempFolder folder_;
    // Declared after folder_, which it needs for its path, and so closed before the folder goes.
    CallStore store_{folder_ / "Chamadas.db", CallStore::OpenMode::CreateIfMissing};
    int channel_ = 0;
};

TEST_F(VerifyTest, AllIntact)
{
    recorded("09/a.wav", "first");
    recorded("09/b.wav", "second");
    const VerifyReport report = verifyRecordings(store_, folder_.path());
    EXPECT_EQ(report.checked, 2);
    EXPECT_TRUE(report.problems.empty());
}

// Six calls, one for each state a recording can be in here. Only intact and changed have both a
// hash and a file left to read, which makes the 2 checked. The call left open has a file but no
// hash and is no problem, while lost.wav is one even without a hash, because its file is gone.
TEST_F(VerifyTest, ListsWhatDiffersOrIsMissing)
{
    recorded("09/intact.wav", "intact");
    const auto changed = recorded("09/changed.wav", "as recorded");
    const auto missing = recorded("10/missing.wav", "gone");
    const auto removed = recorded("10/removed.wav", "removed by retention");
    recorded("11/open.wav", "not closed yet", false);
    const auto unhashedMissing = recorded("11/lost.wav", "not closed yet", false);
    test::writeFile(folder_ / "09/changed.wav", "as recorded, then edited");
    std::filesystem::remove(folder_ / "10/missing.wav");
    std::filesystem::remove(folder_ / "10/removed.wav");
    // This mark is all that tells removed.wav from missing.wav, as both files are gone: a removal
    // on record is not reported.
    store_.markRecordingRemoved(removed, test::at("2026-12-20T00:00:00Z"));
    std::filesystem::remove(folder_ / "11/lost.wav");

    const VerifyReport report = verifyRecordings(store_, folder_.path());
    EXPECT_EQ(report.checked, 2);
    ASSERT_EQ(report.problems.size(), 3u);
    // The indices rely on problems coming in the order the calls were added.
    EXPECT_EQ(report.problems[0].callId, changed);
    EXPECT_EQ(report.problems[0].path, "09/changed.wav");
    EXPECT_EQ(report.problems[0].kind, RecordingProblem::Kind::Differs);
    EXPECT_EQ(report.problems[1].callId, missing);
    EXPECT_EQ(report.problems[1].kind, RecordingProblem::Kind::Missing);
    EXPECT_EQ(report.problems[2].callId, unhashedMissing);
    EXPECT_EQ(report.problems[2].kind, RecordingProblem::Kind::Missing);
}

TEST_F(VerifyTest, APathLeadingOutsideIsNotRead)
{
    test::writeFile(folder_ / "elsewhere" / "x.wav", "outside");
    std::filesystem::create_directories(folder_ / "recordings");
    std::filesystem::create_directory_symlink(folder_ / "elsewhere",
                                              folder_ / "recordings" / "linked");
    CallRecord call = test::answeredCall("2026-12-14T09:31:05Z", 1, "1", "2");
    call.recording = "linked/x.wav";
    // The hash is the right one for the file behind the link, so a check that followed the link
    // would find the recording intact and report nothing.
    store_.add("Matriz", call, sha256OfFile(folder_ / "elsewhere" / "x.wav"));

    // The root is the recordings subfolder, not the whole temporary folder, so that elsewhere lies
    // outside it.
    const VerifyReport report = verifyRecordings(store_, folder_ / "recordings");
    EXPECT_EQ(report.checked, 0);
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_EQ(report.problems[0].kind, RecordingProblem::Kind::Unreadable);
    EXPECT_EQ(report.problems[0].detail, "its folder linked is a link or not a folder");
}

} // namespace
} // namespace calls
