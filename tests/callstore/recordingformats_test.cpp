// SPDX-License-Identifier: Apache-2.0
// The store's recordings whatever their format: checked against their
// hashes, found when no call names them, and counted by retention in their
// files' own bytes.
#include "storefixture.h"

#include "audiofile/formats.h"
#include "callstore/integrity.h"
#include "callstore/retention.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace calls {
namespace {

using test::at;

// Makes WAV, FLAC and Opus recordings and runs the hash check, the search for files no call names
// and the retention by size over them. The fixture writes each file under a temporary folder and
// then stores a call with that file's path and hash, so store and disk agree when a test begins. A
// test then damages files, adds stray ones or sets a size limit, and compares the report with what
// is left on disk. The database lies in the same folder as the recordings.
class RecordingFormats : public ::testing::Test
{
protected:
    // A recording of `seconds` of a voice-like tone in the format, kept
    // with its call's hash; the file's size.
    std::uintmax_t recorded(const std::string &seizure, const std::string &path, double seconds)
    {
        const auto file = root_ / path;
        std::filesystem::create_directories(file.parent_path());
        std::error_code error;
        // The file does not exist yet, so the format has to come from the path alone: "08/b.flac"
        // gives a FLAC writer.
        auto writer = audiofile::formatOfFile(file)->make(file, {}, error);
        EXPECT_NE(writer, nullptr) << error.message();
        // At 8000 samples a second, 2 seconds make 16000 samples.
        std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * 8000));
        // A tone of about 140 Hz swells and fades under a second, much slower sine. The product
        // stays within 5000 either way, so the cast to 16 bits cannot overflow.
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::int16_t>(5000 * std::sin(0.11 * static_cast<double>(i)) *
                                                   std::sin(0.0007 * i));
        // The writer is closed before the hash and the size are taken, since both must describe
        // the finished file.
        EXPECT_TRUE(writer->append(samples) && writer->close());
        CallRecord call = test::answeredCall(seizure, 1, "1155501234", "2000");
        call.recording = path;
        store_.add("Matriz", call, sha256OfFile(file));
        return std::filesystem::file_size(file);
    }

    test::TempFolder folder_;
    // Members are built in this order: the root needs the folder, and the store needs the root.
    std::filesystem::path root_ = folder_.path();
    CallStore store_{root_ / "Chamadas.db", CallStore::OpenMode::CreateIfMissing};
};

TEST_F(RecordingFormats, EachIsCheckedAgainstItsHashAndFoundWhenNoCallNamesIt)
{
    recorded("2026-12-10T08:00:00Z", "08/a.wav", 2);
    recorded("2026-12-10T08:01:00Z", "08/b.flac", 2);
    recorded("2026-12-10T08:02:00Z", "08/c.opus", 2);
    // With nothing touched yet there are no problems, so those found later come from the changes
    // below.
    EXPECT_TRUE(verifyRecordings(store_, root_).problems.empty());

    for (const char *changed : {"08/b.flac", "08/c.opus"}) {
        // Opening for both input and output keeps the contents, where output alone would truncate
        // the file. One byte is then overwritten in place, so the length stays the same and the
        // hash has to show the change.
        std::fstream file(root_ / changed, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(100);
        file.put('\x7f');
    }
    for (const char *orphan : {"08/left.flac", "08/left.opus"})
        test::writeFile(root_ / orphan, "what a killed run left");
    std::filesystem::last_write_time(root_ / "08/left.flac",
                                     std::filesystem::file_time_type::clock::now() -
                                         std::chrono::hours(1));
    std::filesystem::last_write_time(root_ / "08/left.opus",
                                     std::filesystem::file_time_type::clock::now() -
                                         std::chrono::hours(1));
    const VerifyReport report = verifyRecordings(store_, root_);
    // Only the recordings that calls name are counted: the two stray files are not among the 3.
    EXPECT_EQ(report.checked, 3);
    ASSERT_EQ(report.problems.size(), 2u);
    EXPECT_EQ(report.problems[0].path, "08/b.flac");
    EXPECT_EQ(report.problems[1].path, "08/c.opus");
    for (const RecordingProblem &problem : report.problems)
        EXPECT_EQ(problem.kind, RecordingProblem::Kind::Differs);
    // Sorted so that the test does not depend on the order in which the stray files were found.
    std::vector<std::string> orphans = report.orphans;
    std::sort(orphans.begin(), orphans.end());
    EXPECT_EQ(orphans, (std::vector<std::string>{"08/left.flac", "08/left.opus"}));
}

// Retention by size counts what each file holds: a WAV weighs many FLAC or
// Opus recordings of the same length.
TEST_F(RecordingFormats, RetentionBySizeCountsEachFilesOwnBytes)
{
    const auto wav = recorded("2026-12-10T08:00:00Z", "08/a.wav", 4);
    const auto flac = recorded("2026-12-11T08:00:00Z", "08/b.flac", 4);
    const auto opus = recorded("2026-12-12T08:00:00Z", "08/c.opus", 4);
    EXPECT_GT(wav, 2 * flac);
    EXPECT_GT(flac, opus);
    RetentionPolicy policy;
    // The limit is exactly what the FLAC and the Opus hold together, so removing the oldest file,
    // the WAV, is just enough.
    policy.gigabytes = static_cast<double>(flac + opus) / 1e9;
    const SweepResult swept = sweepRecordings(store_, root_, policy, at("2026-12-20T00:00:00Z"),
                                              [](const std::string &) { return false; });
    EXPECT_EQ(swept.files, 1);
    EXPECT_EQ(swept.bytes, wav);
    EXPECT_FALSE(std::filesystem::exists(root_ / "08/a.wav"));
    EXPECT_TRUE(std::filesystem::exists(root_ / "08/b.flac"));
    EXPECT_TRUE(std::filesystem::exists(root_ / "08/c.opus"));

    // Now only the Opus fits. The FLAC is the next oldest, and the WAV removed before must not be
    // counted again.
    policy.gigabytes = static_cast<double>(opus) / 1e9;
    const SweepResult again = sweepRecordings(store_, root_, policy, at("2026-12-20T00:00:00Z"),
                                              [](const std::string &) { return false; });
    EXPECT_EQ(again.bytes, flac);
    EXPECT_TRUE(std::filesystem::exists(root_ / "08/c.opus"));
}

} // namespace
} // namespace calls
