// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"

#include "callstore/storelocation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include <stdlib.h>

namespace {

struct FolderCase
{
    std::string name;
    bool programFolderWritable;
    std::map<std::string, std::string> environment;
    std::filesystem::path expected;
};

class DataFolderChoice : public testing::TestWithParam<FolderCase>
{
};

TEST_P(DataFolderChoice, FollowsTheProgramFolderThenTheUsersDataFolder)
{
    const FolderCase &c = GetParam();
    const calls::Environment environment =
        [&c](const std::string &name) -> std::optional<std::string> {
        const auto found = c.environment.find(name);
        return found == c.environment.end() ? std::nullopt : std::optional(found->second);
    };
    EXPECT_EQ(calls::chooseDataFolder("/opt/e1logger", c.programFolderWritable, environment),
              c.expected);
}

const std::map<std::string, std::string> kHomeOnly{{"HOME", "/home/ana"}};

INSTANTIATE_TEST_SUITE_P(
    Cases, DataFolderChoice,
    testing::Values(
        FolderCase{"WritableWithDataHome",
                   true,
                   {{"HOME", "/home/ana"}, {"XDG_DATA_HOME", "/data"}},
                   "/opt/e1logger"},
        FolderCase{"WritableWithoutDataHome", true, kHomeOnly, "/opt/e1logger"},
        FolderCase{"ReadOnlyWithDataHome",
                   false,
                   {{"HOME", "/home/ana"}, {"XDG_DATA_HOME", "/data"}},
                   "/data/e1logger"},
        FolderCase{"ReadOnlyWithoutDataHome", false, kHomeOnly, "/home/ana/.local/share/e1logger"},
        FolderCase{"ReadOnlyEmptyDataHome",
                   false,
                   {{"HOME", "/home/ana"}, {"XDG_DATA_HOME", ""}},
                   "/home/ana/.local/share/e1logger"},
        FolderCase{"ReadOnlyRelativeDataHome",
                   false,
                   {{"HOME", "/home/ana"}, {"XDG_DATA_HOME", "data"}},
                   "/home/ana/.local/share/e1logger"},
        FolderCase{
            "ReadOnlyDataHomeWithoutHome", false, {{"XDG_DATA_HOME", "/data"}}, "/data/e1logger"},
        FolderCase{"ReadOnlyNeitherVariable", false, {}, "/opt/e1logger"}),
    byName);

class TemporaryFolder : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string name = (std::filesystem::temp_directory_path() / "datafolder-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        folder_ = name;
    }
    void TearDown() override
    {
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(folder_);
    }

    std::filesystem::path folder_;
};

using WritabilityProbe = TemporaryFolder;

TEST_F(WritabilityProbe, ReadOnlyFolderIsRefusedEvenForTheSuperuser)
{
    EXPECT_TRUE(calls::folderWritable(folder_));
    EXPECT_TRUE(std::filesystem::is_empty(folder_)) << "the probe leaves no file behind";
    std::filesystem::permissions(
        folder_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                     std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    EXPECT_FALSE(calls::folderWritable(folder_));
    EXPECT_FALSE(calls::folderWritable(folder_ / "missing"));
}

using ReadmeFile = TemporaryFolder;

TEST_F(ReadmeFile, BesideTheProgramElseUnderItsPrefix)
{
    const auto bin = folder_ / "bin";
    const auto doc = folder_ / "share" / "doc" / "e1logger";
    std::filesystem::create_directories(bin);
    EXPECT_EQ(calls::readmeFile(bin), bin / "Leiame.txt")
        << "nothing installed: the program's folder, as always";
    EXPECT_TRUE(calls::dataBesideProgram(bin));
    std::filesystem::create_directories(doc);
    std::ofstream(doc / "Leiame.txt") << "instalado";
    EXPECT_EQ(calls::readmeFile(bin), doc / "Leiame.txt");
    EXPECT_FALSE(calls::dataBesideProgram(bin))
        << "an installed program keeps its data in the user's folder, even where it may write";
    std::ofstream(bin / "Leiame.txt") << "ao lado";
    EXPECT_EQ(calls::readmeFile(bin), bin / "Leiame.txt");
    EXPECT_TRUE(calls::dataBesideProgram(bin));
}

} // namespace
