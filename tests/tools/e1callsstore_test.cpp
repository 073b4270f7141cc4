// SPDX-License-Identifier: Apache-2.0
// e1calls looking after a store: its pages checked (--check), and the
// files of its recordings' folder that no call names (--verify).
#include "e1decoderun.h"
#include "storefixture.h"

#include "callstore/callstore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace calls {
namespace {

using e1::test::CommandRun;
using e1::test::lines;

class E1CallsStoreTest : public ::testing::Test
{
protected:
    E1CallsStoreTest() { test::addAnsweredCalls(store_, 2000); }
    CommandRun run(const std::string &arguments)
    {
        return e1::test::runCommand(std::string(E1CALLS_PATH) + " " + arguments,
                                    folder_ / "stderr.txt");
    }

    test::TempFolder folder_;
    std::filesystem::path store_ = folder_ / "Chamadas.db";
};

TEST_F(E1CallsStoreTest, CheckFindsNothingInASoundStore)
{
    const CommandRun result = run("--check --store " + store_.string());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
}

TEST_F(E1CallsStoreTest, CheckListsWhatIsDamagedAndExitsWithOne)
{
    test::damagePage(store_);
    const CommandRun result = run("--check --store " + store_.string());
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(lines(result.out).empty());
    EXPECT_EQ(result.err, "e1calls: the store " + store_.string() +
                              " is damaged; restore it from a copy, or save what can still be "
                              "read with sqlite3's .recover\n");
}

// A search that meets the damage says where to look.
TEST_F(E1CallsStoreTest, ASearchOfADamagedStoreSaysItIsDamaged)
{
    test::damagePage(store_);
    const CommandRun result = run("--store " + store_.string());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "e1calls: cannot read the store " + store_.string() +
                              ": database disk image is malformed (it is damaged: e1calls "
                              "--check lists what)\n");
}

TEST_F(E1CallsStoreTest, CheckTakesNoFilter)
{
    const CommandRun result = run("--check --answered --store " + store_.string());
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("--check checks every page of the store: it takes only --store"),
              std::string::npos)
        << result.err;
}

// A file of a recording's format that no call names is listed, unless it
// was written in the last minute (a recording still being made); other
// files are not.
TEST_F(E1CallsStoreTest, VerifyListsTheRecordingsNoCallNames)
{
    test::addRecordedCall(store_, folder_.path(), "2026-12-14T08:00:00Z", "rec/a.wav", 100, false);
    for (const char *name : {"rec/orphan.wav", "rec/08/deep.wav", "rec/notes.txt", "rec/fresh.wav"})
        test::writeFile(folder_ / name, "sound");
    const auto earlier = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const char *name : {"rec/orphan.wav", "rec/08/deep.wav", "rec/notes.txt"})
        std::filesystem::last_write_time(folder_ / name, earlier);
    std::filesystem::create_symlink(folder_ / "rec/orphan.wav", folder_ / "rec/link.wav");

    const CommandRun result = run("--verify --store " + store_.string());
    EXPECT_EQ(result.status, 1) << result.err;
    auto listed = lines(result.out);
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed[0], "id,recording,problem,detail");
    listed.erase(listed.begin());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed,
              (std::vector<std::string>{",rec/08/deep.wav,orphan,", ",rec/orphan.wav,orphan,"}));
}

} // namespace
} // namespace calls
