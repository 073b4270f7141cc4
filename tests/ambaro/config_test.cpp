// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "config/config.h"
#include "config/configfile.h"
#include "config/jsonreader.h"

#include "ambaro/dispids.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace ambaro {
namespace {

// Pins down how JSON text becomes a Config and which message each mistake gets. The first tests
// pass text straight to parseConfig, which returns the settings or throws a ConfigError carrying
// the member's path and the problem. The file tests go through loadConfigFile or loadConfig, which
// are expected to return the defaults and the problem instead of throwing. They share a temporary
// path named after the process, and the last ones also set environment variables that steer the
// search, so each must undo what it set.
TEST(Config, NoMembersMeansOneBoardAndDefaultTraffic)
{
    const Config config = parseConfig("{}");
    EXPECT_EQ(config.boards, 1);
    EXPECT_EQ(config.speed, 1.0);
    EXPECT_EQ(config.traffic.callsPerMinute, 6);
    EXPECT_EQ(config.traffic.meanHoldSeconds, 40);
    EXPECT_EQ(config.traffic.incomingShare, 0.6);
    EXPECT_EQ(config.traffic.answeredShare, 0.8);
    EXPECT_EQ(config.traffic.alarmsPerHour, 2);
    EXPECT_EQ(config.traffic.errorsPerHour, 1);
    EXPECT_EQ(config.traffic.seed, 1u);
    EXPECT_TRUE(config.script.empty());
}

TEST(Config, ReadsEveryKindOfScriptStep)
{
    // Two boards are needed here: one board has ports 1 to 60, and the steps below name ports 61
    // and 120.
    const Config config = parseConfig(R"({
        "boards": 2, "speed": 10,
        "traffic": {"callsPerMinute": 0, "seed": 7},
        "script": [
            {"sleep": 1.5},
            {"wait": "driver"},
            {"wait": "logger", "port": 61},
            {"wait": "recording", "port": 120},
            {"event": "OnCallerID", "Port": 3, "Number": "Jo\u00e3o"},
            {"event": "OnE1Alarm", "Card": 1, "AlarmCode": 16, "AlarmData": 1},
            {"call": {"port": 31, "direction": "out", "callerId": "1130300001", "e1Number": "5",
                      "result": 2, "ringSeconds": 4, "holdSeconds": 0, "hangup": "called"}}
        ]})");
    EXPECT_EQ(config.boards, 2);
    EXPECT_EQ(config.speed, 10);
    EXPECT_EQ(config.traffic.seed, 7u);
    ASSERT_EQ(config.script.size(), 7u);
    // std::get throws if the step was read as another kind, so each line checks the step's type as
    // well as its value.
    EXPECT_EQ(std::get<SleepStep>(config.script[0]).seconds, 1.5);
    EXPECT_EQ(std::get<WaitStep>(config.script[1]).until, WaitStep::Until::Driver);
    EXPECT_EQ(std::get<WaitStep>(config.script[2]).port, 61);
    EXPECT_EQ(std::get<WaitStep>(config.script[3]).until, WaitStep::Until::Recording);
    const auto &callerId = std::get<EventStep>(config.script[4]);
    EXPECT_EQ(callerId.dispid, dispid::OnCallerID);
    EXPECT_EQ(callerId.args, (std::vector<Variant>{std::int16_t{3}, std::u16string(u"João")}));
    // Parameters left out are 0.
    const auto &alarm = std::get<EventStep>(config.script[5]);
    // The JSON names Card, AlarmCode and AlarmData; the parameter between Card and AlarmCode is
    // missing there, and its place is held by a 0 so that the later ones do not shift.
    EXPECT_EQ(alarm.args, (std::vector<Variant>{std::int16_t{1}, std::int16_t{0}, std::int16_t{16},
                                                std::int16_t{1}}));
    const auto &call = std::get<CallScriptStep>(config.script[6]);
    EXPECT_EQ(call.port, 31);
    EXPECT_FALSE(call.call.incoming);
    EXPECT_EQ(call.call.callingNumber, "1130300001");
    EXPECT_EQ(call.call.dialledNumber, "5");
    EXPECT_EQ(call.call.result, e1::GroupB::Busy);
    EXPECT_EQ(call.call.ringSeconds, 4);
    // The JSON has no member for this, so it is derived: a call with the busy result and no hold
    // time counts as not answered.
    EXPECT_FALSE(call.call.answered);
    EXPECT_TRUE(call.call.calledHangsUp);
}

TEST(Config, TheSimulatedBoardsSpeakTheVariantNamedBrazilsByDefault)
{
    // The variants are compared by address: a Config points at one of the shared variant objects
    // and does not hold a copy.
    EXPECT_EQ(parseConfig("{}").variant, &e1::kBrazil);
    EXPECT_EQ(parseConfig(R"({"variant": "mx"})").variant, &e1::kMexico);
    EXPECT_EQ(parseConfig(R"({"variant": "cz", "boards": 2})").variant, &e1::kCzechRepublic);
}

TEST(Config, RatesUpToAThousandPerRealSecondAreTaken)
{
    // Rates are in the trunk's time, and speed multiplies them. At speed 10000, 6 calls a minute
    // become 60000 a real minute, and 360 alarms an hour become 3600000 a real hour; both are 1000
    // a second, exactly the limit.
    const Config fastest = parseConfig(R"({"speed": 10000, "traffic": {"callsPerMinute": 6,
        "alarmsPerHour": 360, "errorsPerHour": 360}})");
    EXPECT_EQ(fastest.traffic.callsPerMinute, 6);
    EXPECT_EQ(fastest.traffic.alarmsPerHour, 360);
    EXPECT_EQ(fastest.traffic.errorsPerHour, 360);
    EXPECT_EQ(parseConfig(R"({"traffic": {"callsPerMinute": 60000}})").traffic.callsPerMinute,
              60000);
    // A thousand alarms or errors a second at the trunk's own pace.
    const Config alarming =
        parseConfig(R"({"traffic": {"alarmsPerHour": 3600000, "errorsPerHour": 3600000}})");
    EXPECT_EQ(alarming.traffic.alarmsPerHour, 3600000);
    EXPECT_EQ(alarming.traffic.errorsPerHour, 3600000);
    // The defaults are within the limit at the highest speed.
    EXPECT_EQ(parseConfig(R"({"speed": 10000})").speed, 10000);
}

// The problem is compared for equality, so it has to be the complete message, path included, and
// not just a part of it.
struct InvalidCase
{
    const char *json;
    const char *problem; // what the message must say
};

// The JSON texts may hold line breaks, so they go through printable to stay on one line. Without
// this function GoogleTest would print the struct's bytes, which are only two pointers.
void PrintTo(const InvalidCase &c, std::ostream *os)
{
    *os << printable(c.json);
}

class InvalidConfig : public ::testing::TestWithParam<InvalidCase>
{
};

TEST_P(InvalidConfig, IsRejectedWithItsPlaceAndProblem)
{
    try {
        parseConfig(GetParam().json);
        // Reached only when parseConfig returns. An exception of another type is not caught below,
        // so GoogleTest reports it as a failure as well.
        FAIL() << "accepted: " << GetParam().json;
    } catch (const ConfigError &error) {
        // The conversion to std::string makes this compare characters; two plain char pointers
        // would be compared by address.
        EXPECT_EQ(std::string(error.what()), GetParam().problem);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Problems, InvalidConfig,
    ::testing::Values(
        InvalidCase{"{\"boards\": 1,\n  \"x\" 2}", "JSON inválido na linha 2, coluna 7"},
        InvalidCase{"", "JSON inválido na linha 1, coluna 1"},
        InvalidCase{"[]", "deve ser um objeto"},
        InvalidCase{R"({"board": 1})", "membro desconhecido \"board\""},
        InvalidCase{R"({"boards": 7})", "boards: deve ser um inteiro de 0 a 6"},
        InvalidCase{R"({"boards": -1})", "boards: deve ser um inteiro de 0 a 6"},
        InvalidCase{R"({"boards": "2"})", "boards: deve ser um inteiro de 0 a 6"},
        InvalidCase{R"({"boards": 1.5})", "boards: deve ser um inteiro de 0 a 6"},
        InvalidCase{R"({"speed": 0})", "speed: deve ser maior que 0"},
        InvalidCase{R"({"traffic": {"callsPerMinute": -1}})",
                    "traffic.callsPerMinute: deve ser um número de 0 a 60000 com speed 1"},
        InvalidCase{R"({"traffic": {"incomingShare": 1.5}})",
                    "traffic.incomingShare: deve ser um número de 0 a 1"},
        InvalidCase{R"({"traffic": {"meanHoldSeconds": 0}})",
                    "traffic.meanHoldSeconds: deve ser maior que 0"},
        InvalidCase{R"({"traffic": {"seed": "a"}})", "traffic.seed: deve ser um inteiro"},
        InvalidCase{R"({"traffic": {"calls": 1}})", "traffic: membro desconhecido \"calls\""},
        InvalidCase{R"({"answers": {"Foo": 1}})",
                    "answers: resposta para operação desconhecida \"Foo\""},
        InvalidCase{R"({"answers": {"CreateLogger": 40000}})",
                    "answers.CreateLogger: deve ser um inteiro de -32768 a 32767"},
        InvalidCase{R"({"answers": {"CreateLogger": {"x1": 0}}})",
                    "answers.CreateLogger[\"x1\"]: a chave deve ser um inteiro decimal de 16 bits"},
        InvalidCase{R"({"answers": {"CreateLogger": "0"}})",
                    "answers.CreateLogger: deve ser um inteiro ou um objeto de inteiros por porta"},
        InvalidCase{R"({"answers": {"BoardCount": {"*": 1}}})",
                    "answers.BoardCount: deve ser um inteiro de -32768 a 32767"},
        InvalidCase{R"({"answers": {"GetVersion": {"2": "x"}}})",
                    "answers.GetVersion: membro desconhecido \"2\""},
        InvalidCase{R"({"answers": {"GetVersion": {"0": {"code": 1, "txt": "x"}}}})",
                    "answers.GetVersion.0: membro desconhecido \"txt\""},
        InvalidCase{R"({"answers": {"GetErrorMessage": {"-1": 5}}})",
                    "answers.GetErrorMessage.-1: deve ser um texto"},
        InvalidCase{
            R"({"answers": {"mr_GetCallerId": {"*": "x"}}})",
            "answers.mr_GetCallerId[\"*\"]: a chave deve ser um inteiro decimal de 16 bits"},
        InvalidCase{R"({"script": {}})", "script: deve ser uma lista"},
        InvalidCase{R"({"script": [{"jump": 1}]})",
                    "script[0]: o passo deve ter sleep, wait, event ou call"},
        InvalidCase{R"({"script": [{"sleep": -1}]})",
                    "script[0].sleep: deve ser um número de 0 a 1e+07"},
        InvalidCase{R"({"script": [{"wait": "logger"}]})",
                    "script[0].port: membro obrigatório ausente"},
        InvalidCase{R"({"script": [{"wait": "logger", "port": 61}]})",
                    "script[0].port: deve ser um inteiro de 1 a 60"},
        InvalidCase{R"({"script": [{"wait": "driver", "port": 1}]})",
                    "script[0]: membro desconhecido \"port\""},
        InvalidCase{R"({"script": [{"event": "OnRing"}]})",
                    "script[0].event: evento desconhecido \"OnRing\""},
        InvalidCase{R"({"script": [{"event": "OnR2Received", "Digit": 1}]})",
                    "script[0]: o evento OnR2Received não tem o parâmetro \"Digit\""},
        InvalidCase{R"({"script": [{"event": "OnR2Received", "Signal": 70000}]})",
                    "script[0].Signal: deve ser um inteiro de -32768 a 32767"},
        InvalidCase{R"({"script": [{"event": "OnCallerID", "Number": 5}]})",
                    "script[0].Number: deve ser um texto"},
        InvalidCase{R"({"script": [{"call": {"port": 1, "result": 8}}]})",
                    "script[0].call.result: deve ser um inteiro de 1 a 7"},
        InvalidCase{R"({"script": [{"call": {"port": 1, "e1Number": "-"}}]})",
                    "script[0].call.e1Number: deve ter ao menos um dígito"},
        InvalidCase{
            R"({"variant": "pt"})",
            "variant: deve ser uma das variantes R2: br, itu, ar, mx, cn, co, ve, ec, ph, cz"},
        InvalidCase{R"({"variant": 1})", "variant: deve ser um texto"},
        InvalidCase{R"({"script": [{"call": {"port": 1, "direction": "up"}}]})",
                    "script[0].call.direction: deve ser \"in\" ou \"out\""},
        InvalidCase{R"({"script": [{"call": {"port": 1, "hangup": "both"}}]})",
                    "script[0].call.hangup: deve ser \"caller\" ou \"called\""},
        InvalidCase{R"({"script": [{"call": {"direction": "in"}}]})",
                    "script[0].call.port: membro obrigatório ausente"},
        InvalidCase{R"({"boards": 0, "script": [{"call": {"port": 1}}]})",
                    "script[0].call.port: não há portas sem placas"},
        InvalidCase{R"({"speed": 10000, "traffic": {"callsPerMinute": 100000}})",
                    "traffic.callsPerMinute: deve ser um número de 0 a 6 com speed 10000"},
        InvalidCase{R"({"speed": 10000, "traffic": {"callsPerMinute": 6.5}})",
                    "traffic.callsPerMinute: deve ser um número de 0 a 6 com speed 10000"},
        InvalidCase{R"({"traffic": {"callsPerMinute": 60001}})",
                    "traffic.callsPerMinute: deve ser um número de 0 a 60000 com speed 1"},
        InvalidCase{R"({"speed": 100, "traffic": {"alarmsPerHour": 36001}})",
                    "traffic.alarmsPerHour: deve ser um número de 0 a 36000 com speed 100"},
        InvalidCase{R"({"speed": 10000, "traffic": {"errorsPerHour": 361}})",
                    "traffic.errorsPerHour: deve ser um número de 0 a 360 com speed 10000"},
        InvalidCase{R"({"traffic": {"alarmsPerHour": 3600001}})",
                    "traffic.alarmsPerHour: deve ser um número de 0 a 3.6e+06 com speed 1"},
        InvalidCase{R"({"speed": 0.5, "traffic": {"errorsPerHour": 7200001}})",
                    "traffic.errorsPerHour: deve ser um número de 0 a 7.2e+06 com speed 0.5"},
        InvalidCase{R"({"speed": 1e400})", "speed: o número 1e400 é grande demais"},
        InvalidCase{R"({"script": [{"sleep": 1}, {"sleep": -1e999}]})",
                    "script[1].sleep: o número -1e999 é grande demais"},
        InvalidCase{"[[1, 1e400]]", "[0][1]: o número 1e400 é grande demais"},
        InvalidCase{R"({"boards": 1, "boards": 2})", "membro repetido \"boards\""},
        InvalidCase{R"({"traffic": {"seed": 1, "callsPerMinute": 0, "seed": 1}})",
                    "traffic: membro repetido \"seed\""},
        InvalidCase{R"({"script": [{"sleep": 1}, {"wait": "driver", "wait": "driver"}]})",
                    "script[1]: membro repetido \"wait\""},
        InvalidCase{R"({"answers": {"CreateLogger": {"1": 0, "1": -7}}})",
                    "answers.CreateLogger: membro repetido \"1\""},
        // Capture boards
        InvalidCase{R"({"boards": 2, "captures": [{"file": "a"}]})",
                    "boards: não pode ser usado com captures"},
        InvalidCase{R"({"captures": [{"file": "a"}], "traffic": {"callsPerMinute": 1}})",
                    "traffic: não pode ser usado com captures"},
        InvalidCase{R"({"captures": [{"file": "a"}], "record": "b.e1cap"})",
                    "record: não pode ser usado com captures"},
        InvalidCase{R"({"captures": [{"file": "a"}], "variant": "itu"})",
                    "variant: não pode ser usado com captures"},
        InvalidCase{R"({"record": ""})", "record: deve nomear o arquivo da captura"},
        InvalidCase{R"({"captures": {"file": "a"}})", "captures: deve ser uma lista"},
        InvalidCase{R"({"captures": []})", "captures: deve ter de 1 a 6 capturas"},
        InvalidCase{R"({"captures": [{"file": "a"}, {"file": "a"}, {"file": "a"}, {"file": "a"},
                                     {"file": "a"}, {"file": "a"}, {"file": "a"}]})",
                    "captures: deve ter de 1 a 6 capturas"},
        InvalidCase{R"({"captures": [{"follow": true}]})",
                    "captures[0].file: membro obrigatório ausente"},
        InvalidCase{R"({"captures": [{"file": ""}]})",
                    "captures[0].file: deve nomear um arquivo de captura"},
        InvalidCase{R"({"captures": [{"file": "a", "speed": 2}]})",
                    "captures[0]: membro desconhecido \"speed\""},
        InvalidCase{R"({"captures": [{"file": "a", "network": "129"}]})",
                    "captures[0].network: deve ser um endpoint USB em hexadecimal, como \"0x81\""},
        InvalidCase{R"({"captures": [{"file": "a", "network": "0x181"}]})",
                    "captures[0].network: deve ser um endpoint USB em hexadecimal, como \"0x81\""},
        InvalidCase{R"({"captures": [{"file": "a", "variant": "pt"}]})",
                    "captures[0].variant: deve ser uma das variantes R2: br, itu, ar, mx, cn, co, "
                    "ve, ec, ph, cz"},
        InvalidCase{R"({"captures": [{"file": "a", "lineCodes": {"ring": "0101"}}]})",
                    "captures[0].lineCodes.ring: não é um sinal de linha R2; os sinais são idle, "
                    "seizure, seizureAcknowledged, answer, clearBack, forcedRelease, blocked"},
        InvalidCase{R"({"captures": [{"file": "a", "lineCodes": {"answer": "01012"}}]})",
                    "captures[0].lineCodes.answer: deve ter os quatro bits ABCD, como \"1101\""},
        InvalidCase{R"({"captures": [{"file": "a", "lineCodes": {"answer": "1101"}}]})",
                    "captures[0].lineCodes: answer teria o código de seizureAcknowledged, 1101"},
        InvalidCase{R"({"captures": [{"file": "a", "lineCodes": ["answer"]}]})",
                    "captures[0].lineCodes: deve ser um objeto"},
        InvalidCase{R"({"captures": [{"file": "a", "follow": "yes"}]})",
                    "captures[0].follow: deve ser true ou false"}),
    [](const auto &info) {
        // The index keeps names unique where several texts reduce to the same words, as the boards
        // cases may, and gives the empty text a usable name. A case inserted in the middle
        // therefore renames those after it.
        return "Case" + std::to_string(info.index) + "_" + wordsName(info.param.json);
    });

// The problem parseConfig finds in a configuration, or "accepted".
std::string problemOf(const std::string &json)
{
    try {
        parseConfig(json);
        // Returned as text so that a configuration wrongly taken shows up in the comparison like
        // any other wrong message.
        return "accepted";
    } catch (const ConfigError &error) {
        return error.what();
    }
}

std::string scriptNested(std::size_t levels)
{
    // Two levels give {"script": [[]]}. The surrounding object is one level more, so the whole
    // text is nested levels + 1 deep.
    return R"({"script": )" + std::string(levels, '[') + std::string(levels, ']') + "}";
}

TEST(Config, NestingDeeperThanAConfigurationNeedsIsRefused)
{
    // kMaxJsonDepth lists inside the object are one level too many: with a limit of 100, that
    // makes 101.
    EXPECT_EQ(problemOf(scriptNested(kMaxJsonDepth)), "JSON aninhado em mais de 100 níveis");
    // One level less is read, and refused only for what it holds.
    EXPECT_EQ(problemOf(scriptNested(kMaxJsonDepth - 1)), "script[0]: deve ser um objeto");
}

// Gives each test a path at which nothing exists until the test creates it, and clears that path
// afterwards. Tests of one process share the name, so the clearing is what keeps them apart.
class ConfigFile : public ::testing::Test
{
protected:
    // Removing a path that does not exist is no error, so tests that write nothing can use this
    // too.
    void TearDown() override { std::filesystem::remove(path); }
    // The stream is a temporary, closed at the end of the statement, so the text is in the file
    // before the test loads it. Binary mode keeps the bytes as given.
    void write(const std::string &text) { std::ofstream(path, std::ios::binary) << text; }

    // The process id keeps test programs running at the same time from overwriting each other's
    // file.
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("ambaro-config-" + std::to_string(::getpid()) + ".json");
};

TEST_F(ConfigFile, ValidFileIsRead)
{
    write(R"({"boards": 3})");
    const LoadedConfig loaded = loadConfigFile(path);
    EXPECT_TRUE(loaded.valid());
    EXPECT_EQ(loaded.config.boards, 3);
    EXPECT_EQ(loaded.source, path.string());
}

TEST_F(ConfigFile, InvalidFileGivesDefaultsAndAnErrorTextNamingFileAndProblem)
{
    write(R"({"boards": 9, "traffic": {"callsPerMinute": 0}})");
    const LoadedConfig loaded = loadConfigFile(path);
    EXPECT_FALSE(loaded.valid());
    // 9 is above the limit of 6, and the result is the default 1, not the nearest allowed number.
    EXPECT_EQ(loaded.config.boards, 1);
    EXPECT_EQ(loaded.errorText(), "Configuração inválida em " + path.string() +
                                      ": boards: deve ser um inteiro de 0 a 6");
}

TEST_F(ConfigFile, ANumberBeyondRangeIsAConfigurationErrorNotAnException)
{
    // A double ends near 1.8e308, so this number is well-formed JSON that cannot be converted.
    write(R"({"speed": 1e400})");
    // Declared ahead of the macro, because the assertions below need it and a variable declared
    // inside ASSERT_NO_THROW would end with it.
    LoadedConfig loaded;
    ASSERT_NO_THROW(loaded = loadConfigFile(path));
    EXPECT_FALSE(loaded.valid());
    EXPECT_EQ(loaded.config.speed, 1.0);
    EXPECT_EQ(loaded.errorText(), "Configuração inválida em " + path.string() +
                                      ": speed: o número 1e400 é grande demais");
}

// Something that can lie at the configuration's path without being a file that may be read: how to
// make it, and the problem expected. The last case is the counterpart, a file just small enough.
struct NotARegularFile
{
    // Also gives the test its name, through byName.
    const char *name;
    // Makes the thing to read at path.
    std::function<void(const std::filesystem::path &path)> make;
    const char *problem;
};

void PrintTo(const NotARegularFile &c, std::ostream *os)
{
    *os << c.name;
}

// Takes the path from ConfigFile and the kind of thing to put there from the parameter.
class ConfigFileThatCannotBeTaken : public ConfigFile,
                                    public ::testing::WithParamInterface<NotARegularFile>
{
protected:
    // One of the kinds is a folder, which remove_all deletes with anything in it. A symbolic link
    // is removed itself, not followed, so the device it names is left alone.
    void TearDown() override { std::filesystem::remove_all(path); }
};

TEST_P(ConfigFileThatCannotBeTaken, IsRefusedWithoutReadingItWhole)
{
    // An assertion that fails inside make leaves only that function; the test goes on and then
    // fails on the problem text.
    GetParam().make(path);
    // The kind has to be found out before any ordinary open: opening a FIFO for reading waits
    // until someone opens it for writing, and nobody does here, so the test would hang.
    const LoadedConfig loaded = loadConfigFile(path);
    // The bare problem is compared, without the path that errorText puts before it.
    EXPECT_EQ(loaded.problem, GetParam().problem);
    EXPECT_EQ(loaded.config.boards, 1);
}

// The device case is a symbolic link, so the kind reported must be that of the link's target. The
// two size cases stand on either side of the limit, one byte apart.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ConfigFileThatCannotBeTaken,
    ::testing::Values(
        NotARegularFile{"Fifo",
                        [](const auto &path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
                        "é um FIFO, não um arquivo comum"},
        NotARegularFile{
            "Device", [](const auto &path) { std::filesystem::create_symlink("/dev/null", path); },
            "é um dispositivo, não um arquivo comum"},
        NotARegularFile{"Folder", [](const auto &path) { std::filesystem::create_directory(path); },
                        "é uma pasta, não um arquivo"},
        NotARegularFile{"LargerThan64MB",
                        [](const auto &path) {
                            // The temporary stream closes here, so the brace is in the file before
                            // the next statement changes its size.
                            std::ofstream(path).put('{');
                            // Growing a file this way fills it with zero bytes, which spares the
                            // test from writing 64 MB itself.
                            std::filesystem::resize_file(path, kMaxConfigBytes + 1);
                        },
                        "o arquivo tem mais de 64 MB"},
        // Exactly at the limit it is read, and refused only for its content.
        NotARegularFile{"Exactly64MB",
                        [](const auto &path) {
                            std::ofstream(path).put('{');
                            // The byte after the brace is a zero, which JSON does not allow there.
                            // An error at column 2 thus shows that the size was accepted and the
                            // parser started.
                            std::filesystem::resize_file(path, kMaxConfigBytes);
                        },
                        "JSON inválido na linha 1, coluna 2"}),
    byName);

TEST_F(ConfigFile, MissingFileIsAProblem)
{
    // Nothing was written, so the path does not exist. A file asked for by name has to be there,
    // unlike in the search by loadConfig, where finding none is valid.
    const LoadedConfig loaded = loadConfigFile(path);
    EXPECT_EQ(loaded.problem, "o arquivo não existe");
}

TEST_F(ConfigFile, EnvironmentVariableNamesTheFile)
{
    write(R"({"boards": 4})");
    ::setenv("AMBARO_CONFIG", path.c_str(), 1);
    // Loaded while the variable is set; it is unset before the first assertion, so that a failure
    // cannot leave it behind for later tests.
    const LoadedConfig loaded = loadConfig();
    ::unsetenv("AMBARO_CONFIG");
    EXPECT_TRUE(loaded.valid());
    EXPECT_EQ(loaded.config.boards, 4);
}

TEST_F(ConfigFile, UsersConfigFolderIsReadWhenNoneLiesBesideTheProgram)
{
    // A file beside the program is preferred to the user's folder, so if there is one this test
    // would read that instead and prove nothing.
    if (std::filesystem::exists(std::filesystem::read_symlink("/proc/self/exe").parent_path() /
                                "ambaro.json"))
        GTEST_SKIP() << "a configuration lies beside the test program";
    // Built from the temporary file's name, so it carries the process id as well and is not shared
    // with another running test program.
    const auto configHome = path.parent_path() / (path.stem().string() + "-home");
    // The file is looked for in an e1logger folder below the configuration home, and opening a
    // stream does not create folders.
    std::filesystem::create_directories(configHome / "e1logger");
    std::ofstream(configHome / "e1logger" / "ambaro.json") << R"({"boards": 5})";
    ::unsetenv("AMBARO_CONFIG");
    ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    const LoadedConfig loaded = loadConfig();
    ::unsetenv("XDG_CONFIG_HOME");
    // TearDown removes only path, so this folder has to go here. The assertions need no more than
    // what was loaded, so it can go before them.
    std::filesystem::remove_all(configHome);
    EXPECT_EQ(loaded.source, (configHome / "e1logger" / "ambaro.json").string());
    EXPECT_EQ(loaded.config.boards, 5);
}

TEST_F(ConfigFile, WithoutVariableOrFileBesideTheProgramTheDefaultsApply)
{
    ::unsetenv("AMBARO_CONFIG");
    // Both of these places are outside the test's control, and a file in either would be loaded in
    // place of the defaults.
    if (std::filesystem::exists(std::filesystem::read_symlink("/proc/self/exe").parent_path() /
                                "ambaro.json") ||
        std::filesystem::exists("/etc/e1logger/ambaro.json"))
        GTEST_SKIP() << "a configuration lies beside the test program or in /etc";
    // The user's settings folder holds nothing.
    const auto configHome = path.parent_path() / (path.stem().string() + "-nothing");
    ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    // The variable points at a folder that is not created, which keeps the settings of whoever
    // runs the test out of the result.
    const LoadedConfig loaded = loadConfig();
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_TRUE(loaded.valid());
    // An empty source with a valid result is how having no configuration differs from having a bad
    // one, which is not valid.
    EXPECT_TRUE(loaded.source.empty());
    EXPECT_EQ(loaded.config.boards, 1);
}

} // namespace
} // namespace ambaro
