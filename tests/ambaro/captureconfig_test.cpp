#include "casename.h"
#include "config/config.h"
#include "config/configfile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace ambaro {
namespace {

TEST(CaptureConfig, EachCaptureIsABoardInOrderWithoutGeneratedTraffic)
{
    const Config config = parseConfig(R"({"speed": 10, "captures": [
        {"file": "/data/a.e1cap"},
        {"file": "b.e1cap", "network": "0x82", "follow": true}]})");
    ASSERT_EQ(config.captures.size(), 2u);
    EXPECT_EQ(config.boards, 2);
    EXPECT_EQ(config.speed, 10);
    EXPECT_EQ(config.captures[0].file, "/data/a.e1cap");
    EXPECT_EQ(config.captures[0].networkEndpoint, 0x81);
    EXPECT_FALSE(config.captures[0].follow);
    EXPECT_EQ(config.captures[1].file, "b.e1cap");
    EXPECT_EQ(config.captures[1].networkEndpoint, 0x82);
    EXPECT_TRUE(config.captures[1].follow);
    // The trunk brings the calls, alarms and errors: the model makes none.
    EXPECT_EQ(config.traffic.callsPerMinute, 0);
    EXPECT_EQ(config.traffic.alarmsPerHour, 0);
    EXPECT_EQ(config.traffic.errorsPerHour, 0);
}

TEST(CaptureConfig, ARelativePathIsTakenFromTheConfigurationsFolder)
{
    const auto folder = std::filesystem::temp_directory_path() /
                        ("ambaro-captureconfig-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto file = folder / "ambaro.json";
    std::ofstream(file) << R"({"captures": [{"file": "trunk.e1cap"}, {"file": "/abs/t.e1cap"}]})";
    const LoadedConfig loaded = loadConfigFile(file);
    std::ofstream(file) << R"({"record": "session.e1cap"})";
    const LoadedConfig recording = loadConfigFile(file);
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(loaded.valid()) << loaded.problem;
    EXPECT_EQ(loaded.config.captures.at(0).file, folder / "trunk.e1cap");
    EXPECT_EQ(loaded.config.captures.at(1).file, "/abs/t.e1cap");
    ASSERT_TRUE(recording.valid()) << recording.problem;
    EXPECT_EQ(recording.config.record, folder / "session.e1cap");
}

struct InvalidCase
{
    const char *name;
    const char *json;
    const char *problem;
};

class InvalidCaptureConfig : public ::testing::TestWithParam<InvalidCase>
{
};

TEST_P(InvalidCaptureConfig, IsRejectedWithItsPlaceAndProblem)
{
    try {
        parseConfig(GetParam().json);
        FAIL() << "accepted: " << GetParam().json;
    } catch (const ConfigError &error) {
        EXPECT_EQ(std::string(error.what()), GetParam().problem);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Problems, InvalidCaptureConfig,
    ::testing::Values(
        InvalidCase{"boards beside captures", R"({"boards": 2, "captures": [{"file": "a"}]})",
                    "boards: não pode ser usado com captures"},
        InvalidCase{"traffic beside captures",
                    R"({"captures": [{"file": "a"}], "traffic": {"callsPerMinute": 1}})",
                    "traffic: não pode ser usado com captures"},
        InvalidCase{"record beside captures",
                    R"({"captures": [{"file": "a"}], "record": "b.e1cap"})",
                    "record: não pode ser usado com captures"},
        InvalidCase{"empty record", R"({"record": ""})",
                    "record: deve nomear o arquivo da captura"},
        InvalidCase{"not a list", R"({"captures": {"file": "a"}})", "captures: deve ser uma lista"},
        InvalidCase{"empty list", R"({"captures": []})", "captures: deve ter de 1 a 6 capturas"},
        InvalidCase{"seven captures",
                    R"({"captures": [{"file": "a"}, {"file": "a"}, {"file": "a"}, {"file": "a"},
                                     {"file": "a"}, {"file": "a"}, {"file": "a"}]})",
                    "captures: deve ter de 1 a 6 capturas"},
        InvalidCase{"no file", R"({"captures": [{"follow": true}]})",
                    "captures[0].file: membro obrigatório ausente"},
        InvalidCase{"empty file", R"({"captures": [{"file": ""}]})",
                    "captures[0].file: deve nomear um arquivo de captura"},
        InvalidCase{"unknown member", R"({"captures": [{"file": "a", "speed": 2}]})",
                    "captures[0]: membro desconhecido \"speed\""},
        InvalidCase{"endpoint in decimal", R"({"captures": [{"file": "a", "network": "129"}]})",
                    "captures[0].network: deve ser um endpoint USB em hexadecimal, como \"0x81\""},
        InvalidCase{"endpoint beyond a byte",
                    R"({"captures": [{"file": "a", "network": "0x181"}]})",
                    "captures[0].network: deve ser um endpoint USB em hexadecimal, como \"0x81\""},
        InvalidCase{"follow as text", R"({"captures": [{"file": "a", "follow": "yes"}]})",
                    "captures[0].follow: deve ser true ou false"}),
    [](const auto &info) { return caseName(info.param.name); });

} // namespace
} // namespace ambaro
