// SPDX-License-Identifier: Apache-2.0
#include "config/config.h"
#include "config/configfile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace ambaro {
namespace {

// Parses the configuration from a string, with no file involved. The first entry gives only its
// file and so shows what a capture gets by default, while the second sets every other member to
// show that each reaches its own capture and no other.
TEST(CaptureConfig, EachCaptureIsABoardInOrderWithoutGeneratedTraffic)
{
    const Config config = parseConfig(R"({"speed": 10, "captures": [
        {"file": "/data/a.e1cap"},
        {"file": "b.e1cap", "network": "0x82", "variant": "mx", "follow": true,
         "lineCodes": {"seizureAcknowledged": "0001", "blocked": "1111"}}]})");
    ASSERT_EQ(config.captures.size(), 2u);
    EXPECT_EQ(config.boards, 2);
    EXPECT_EQ(config.speed, 10);
    EXPECT_EQ(config.captures[0].file, "/data/a.e1cap");
    // Written nowhere in the JSON: endpoint 0x81, variant br and no following are what an entry
    // with only a file gets.
    EXPECT_EQ(config.captures[0].networkEndpoint, 0x81);
    EXPECT_EQ(config.captures[0].variant.name, "br");
    EXPECT_EQ(config.captures[0].variant.lineCodes.seizureAcknowledged, 0b1101);
    EXPECT_FALSE(config.captures[0].follow);
    EXPECT_EQ(config.captures[1].file, "b.e1cap");
    // JSON has no hexadecimal numbers, so the endpoint comes as text and its 0x prefix has to be
    // honoured.
    EXPECT_EQ(config.captures[1].networkEndpoint, 0x82);
    // Mexico's meanings, with the trunk's own codes for two signals.
    EXPECT_EQ(config.captures[1].variant.name, "mx");
    EXPECT_EQ(config.captures[1].variant.groupC, e1::kMexico.groupC);
    // The code is text read as binary digits, "0001" being 1. Only the named signals are replaced:
    // answer, which the entry leaves out, keeps the variant's code.
    EXPECT_EQ(config.captures[1].variant.lineCodes.seizureAcknowledged, 0b0001);
    EXPECT_EQ(config.captures[1].variant.lineCodes.blocked, 0b1111);
    EXPECT_EQ(config.captures[1].variant.lineCodes.answer, e1::kMexico.lineCodes.answer);
    EXPECT_TRUE(config.captures[1].follow);
    // The trunk brings the calls, alarms and errors: the model makes none.
    EXPECT_EQ(config.traffic.callsPerMinute, 0);
    EXPECT_EQ(config.traffic.alarmsPerHour, 0);
    EXPECT_EQ(config.traffic.errorsPerHour, 0);
}

TEST(CaptureConfig, ARelativePathIsTakenFromTheConfigurationsFolder)
{
    // The process id keeps test processes running at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("ambaro-captureconfig-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto file = folder / "ambaro.json";
    // The unnamed stream closes at the end of the statement, so the text is on disk before
    // loadConfigFile reads it. Neither capture exists: loading only works out their paths.
    std::ofstream(file) << R"({"captures": [{"file": "trunk.e1cap"}, {"file": "/abs/t.e1cap"}]})";
    const LoadedConfig loaded = loadConfigFile(file);
    std::ofstream(file) << R"({"record": "session.e1cap"})";
    const LoadedConfig recording = loadConfigFile(file);
    // Removed before the assertions, since a failed ASSERT returns at once and would leave the
    // folder behind.
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(loaded.valid()) << loaded.problem;
    EXPECT_EQ(loaded.config.captures.at(0).file, folder / "trunk.e1cap");
    EXPECT_EQ(loaded.config.captures.at(1).file, "/abs/t.e1cap");
    ASSERT_TRUE(recording.valid()) << recording.problem;
    EXPECT_EQ(recording.config.record, folder / "session.e1cap");
}

} // namespace
} // namespace ambaro
