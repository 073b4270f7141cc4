// SPDX-License-Identifier: Apache-2.0
#include "outputfile/replacementfile.h"

#include "filebytes.h"

#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace outputfile {
namespace {

class ReplacementFileTest : public ::testing::Test
{
protected:
    ReplacementFileTest() { std::filesystem::create_directories(folder_); }
    ~ReplacementFileTest() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() / ("replacementfile-" + std::to_string(::getpid()));
    std::filesystem::path target_ = folder_ / "Log.txt";
};

// A link at the name is replaced by the file, and where it led is kept.
TEST_F(ReplacementFileTest, ReplacesALinkRatherThanWriteThroughIt)
{
    std::ofstream(folder_ / "kept.txt") << "kept";
    std::filesystem::create_symlink(folder_ / "kept.txt", target_);
    ReplacementFile out(target_);
    ASSERT_EQ(out.open(), 0);
    ASSERT_EQ(out.write("new"), 0);
    ASSERT_EQ(out.flush(), 0);
    ASSERT_EQ(out.commit(), 0);
    EXPECT_FALSE(std::filesystem::is_symlink(target_));
    EXPECT_EQ(fileBytes(target_), "new");
    EXPECT_EQ(fileBytes(folder_ / "kept.txt"), "kept");
}

TEST_F(ReplacementFileTest, AbandonedItLeavesTheFileAsItWasAndNothingBeside)
{
    std::ofstream(target_) << "old";
    {
        ReplacementFile out(target_);
        ASSERT_EQ(out.open(), 0);
        ASSERT_EQ(out.write("new"), 0);
    }
    EXPECT_EQ(fileBytes(target_), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_),
                            std::filesystem::directory_iterator()),
              1);
}

// While it is written the folder holds only what it held: a process killed
// then leaves nothing behind. Once flushed the file is complete on disk,
// and a replaced file keeps its permissions.
TEST_F(ReplacementFileTest, IsInTheFolderOnlyOnceWrittenWhole)
{
    std::ofstream(target_) << "old";
    std::filesystem::permissions(target_, std::filesystem::perms::owner_read |
                                              std::filesystem::perms::owner_write);
    ReplacementFile out(target_);
    ASSERT_EQ(out.open(), 0);
    ASSERT_EQ(out.write("new"), 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_),
                            std::filesystem::directory_iterator()),
              1);
    ASSERT_EQ(out.flush(), 0);
    ASSERT_EQ(out.commit(), 0);
    EXPECT_EQ(fileBytes(target_), "new");
    EXPECT_EQ(std::filesystem::status(target_).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_),
                            std::filesystem::directory_iterator()),
              1);
}

} // namespace
} // namespace outputfile
