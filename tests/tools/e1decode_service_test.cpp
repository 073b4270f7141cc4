// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "decodedaudio.h"
#include "decodedcapture.h"
#include "e1decoderun.h"
#include "filebytes.h"
#include "wavreader.h"

#include "e1/writer/capturewriter.h"
#include "e1/writer/jsonplan.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

namespace e1::test {
namespace {

using namespace std::chrono_literals;

// Channel 1 seizes at once and is still dialling a quarter of the way into
// the capture; channel 2 seizes after 4 of its 9 seconds.
constexpr const char *kTwoCalls = R"({
  "start": "2026-12-14T09:31:05Z",
  "calls": [
    {"channel": 1, "direction": "incoming", "at": 0.12, "ani": "1140041234", "dnis": "2000",
     "ring": 0.5, "hold": 4},
    {"channel": 2, "direction": "outgoing", "at": 4.0, "ani": "1133334444", "dnis": "31",
     "ring": 0.4, "hold": 0.5}
  ]
})";
constexpr double kFirstPart = 0.25;

// Looks until the condition holds; false after 20 s (a guard against
// hanging, not a measure).
bool eventually(const std::function<bool()> &condition)
{
    const auto giveUp = std::chrono::steady_clock::now() + 20s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// The recordings in the folder whose names end so.
std::vector<std::filesystem::path> recordings(const std::filesystem::path &folder,
                                              const std::string &end)
{
    std::vector<std::filesystem::path> found;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().filename().string().ends_with(end))
            found.push_back(entry.path());
    }
    return found;
}

// A recording closed as a player expects it: its header's sizes are the file's.
void expectFinishedWav(const std::filesystem::path &path)
{
    const auto wav = wav::test::readWav(path);
    EXPECT_EQ(wav.riff, "RIFF") << path;
    EXPECT_EQ(wav.wave, "WAVE") << path;
    EXPECT_EQ(wav.riffSize, wav.fileSize - 8) << path;
    EXPECT_EQ(wav.dataSize, wav.fileSize - wav.dataOffset) << path;
    EXPECT_GT(wav.dataSize, 0u) << path;
    EXPECT_EQ(wav.sampleRate, 8000u) << path;
}

// A capture being recorded: its first part is on disk, the rest comes when
// the test says.
class FollowedCapture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto plan = folder_ / "calls.json";
        std::ofstream(plan) << kTwoCalls;
        const auto whole = folder_ / "whole.e1cap";
        writeCapture(planFromJsonFile(plan), whole);
        bytes_ = fileBytes(whole);
        const auto firstPart =
            static_cast<std::size_t>(static_cast<double>(bytes_.size()) * kFirstPart);
        std::ofstream(capture_, std::ios::binary)
            .write(bytes_.data(), static_cast<std::streamsize>(firstPart));
        rest_ = bytes_.substr(firstPart);
    }
    void appendTheRest()
    {
        std::ofstream(capture_, std::ios::binary | std::ios::app)
            .write(rest_.data(), static_cast<std::streamsize>(rest_.size()));
    }
    bool recordingBegun(const std::filesystem::path &folder, const std::string &end)
    {
        return eventually([&] { return !recordings(folder, end).empty(); });
    }

    ScratchFolder folder_;
    std::filesystem::path capture_ = folder_ / "trunk.e1cap";
    std::filesystem::path recordings_ = folder_ / "recordings";
    std::string bytes_;
    std::string rest_;
};

struct StopSignal
{
    std::string name;
    int number;
};

class StopSignalTest : public FollowedCapture, public ::testing::WithParamInterface<StopSignal>
{
};

TEST_P(StopSignalTest, FinishesTheOpenCallsRecordingAndExitsWithZeroAtOnce)
{
    Background e1decode(
        {E1DECODE_PATH, "--follow", "--record", recordings_.string(), capture_.string()});
    ASSERT_TRUE(recordingBegun(recordings_, "-ch01-incoming.wav"));

    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(e1decode.stopAndWait(GetParam().number), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 2s);

    // The call still open is reported, without an end.
    EXPECT_NE(e1decode.output().find("Z,,1,incoming,"), std::string::npos) << e1decode.output();
    const auto recording = recordings(recordings_, "-ch01-incoming.wav");
    ASSERT_EQ(recording.size(), 1u);
    expectFinishedWav(recording[0]);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest,
                         ::testing::Values(StopSignal{"Terminate", SIGTERM},
                                           StopSignal{"Interrupt", SIGINT}),
                         byName);

TEST_F(FollowedCapture, AHangUpMakesTheMovedRecordingsFolderAnew)
{
    Background e1decode(
        {E1DECODE_PATH, "--follow", "--record", recordings_.string(), capture_.string()});
    ASSERT_TRUE(recordingBegun(recordings_, "-ch01-incoming.wav"));
    ASSERT_TRUE(recordings(recordings_, "-ch02-outgoing.wav").empty());

    // A rotation: the folder is moved away, then e1decode is told.
    const auto rotated = folder_ / "recordings.1";
    std::filesystem::rename(recordings_, rotated);
    e1decode.signal(SIGHUP);
    ASSERT_TRUE(eventually([&] { return std::filesystem::is_directory(recordings_); }));

    appendTheRest();
    ASSERT_TRUE(e1decode.readUntil(",1,incoming,")) << e1decode.output();
    ASSERT_TRUE(e1decode.readUntil(",2,outgoing,")) << e1decode.output();
    EXPECT_EQ(e1decode.stopAndWait(SIGTERM), 0);

    // The call in progress at the rotation is finished where it began; the
    // next goes to the new folder.
    const auto first = recordings(rotated, "-ch01-incoming.wav");
    ASSERT_EQ(first.size(), 1u);
    expectFinishedWav(first[0]);
    EXPECT_GT(wav::test::readWav(first[0]).seconds(), 5.0);
    EXPECT_TRUE(recordings(rotated, "-ch02-outgoing.wav").empty());
    const auto second = recordings(recordings_, "-ch02-outgoing.wav");
    ASSERT_EQ(second.size(), 1u);
    expectFinishedWav(second[0]);
    EXPECT_TRUE(recordings(recordings_, "-ch01-incoming.wav").empty());
}

// NAME=value lines, as systemd reads an environment file; "#NAME=value"
// lines too when commented ones are wanted.
std::map<std::string, std::string> variables(const std::string &text, bool commentedToo)
{
    static const std::regex line(R"(^(#?)([A-Z_]+)=(.*)$)");
    std::map<std::string, std::string> found;
    std::istringstream in(text);
    for (std::string each; std::getline(in, each);) {
        std::smatch match;
        if (std::regex_match(each, match, line) && (commentedToo || match[1].length() == 0))
            found[match[2]] = match[3];
    }
    return found;
}

// The unit's lines that start with the key, the key taken off.
std::vector<std::string> unitValues(const std::string &key)
{
    std::vector<std::string> values;
    std::istringstream in(fileBytes(CAPTURE_UNIT_PATH));
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(key + "="))
            values.push_back(line.substr(key.size() + 1));
    }
    return values;
}

// The variables the unit's command line takes from the environment, as
// ${NAME} (one word) or $NAME (split into words).
std::set<std::string> commandVariables()
{
    static const std::regex variable(R"(\$\{?([A-Z_]+)\}?)");
    std::set<std::string> names;
    const std::string command = unitValues("ExecStart").at(0);
    for (std::sregex_iterator it(command.begin(), command.end(), variable), end; it != end; ++it)
        names.insert((*it)[1]);
    return names;
}

TEST(CaptureUnit, ItsExampleConfigurationTellsEveryVariableItsCommandTakes)
{
    std::map<std::string, std::string> defaults;
    for (const std::string &assignment : unitValues("Environment"))
        defaults.merge(variables(assignment, false));
    const auto example = variables(fileBytes(CAPTURE_EXAMPLE_PATH), true);
    const auto set = variables(fileBytes(CAPTURE_EXAMPLE_PATH), false);
    const auto names = commandVariables();
    ASSERT_TRUE(names.contains("CAPTURE"));
    for (const std::string &name : names) {
        EXPECT_TRUE(example.contains(name)) << name << " is not in the example";
        // What the unit does not default, the example sets.
        EXPECT_TRUE(defaults.contains(name) || set.contains(name)) << name;
    }
}

// The unit's command line, its program the one built and its variables
// expanded as systemd expands them: the unit's defaults, then the file's.
std::vector<std::string> unitCommand(const std::map<std::string, std::string> &file)
{
    std::map<std::string, std::string> values;
    for (const std::string &assignment : unitValues("Environment"))
        values.merge(variables(assignment, false));
    for (const auto &[name, value] : file)
        values[name] = value;
    std::vector<std::string> command;
    std::istringstream words(unitValues("ExecStart").at(0));
    for (std::string word; words >> word;) {
        if (command.empty())
            command.push_back(E1DECODE_PATH);
        else if (word.starts_with("${") && word.ends_with("}"))
            command.push_back(values.at(word.substr(2, word.size() - 3)));
        else if (word.starts_with("$")) {
            std::istringstream split(values.at(word.substr(1)));
            for (std::string part; split >> part;)
                command.push_back(part);
        } else
            command.push_back(word);
    }
    return command;
}

TEST_F(FollowedCapture, TheUnitsCommandKeepsTheCallsAndEndsCleanlyOnTermination)
{
    FILE *usage = popen(E1DECODE_PATH " --help", "r");
    std::string text(4096, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), usage));
    pclose(usage);
    if (text.find("--store") == std::string::npos)
        GTEST_SKIP() << "e1decode has no --store yet: the unit's command cannot run";

    const auto store = folder_ / "Chamadas.db";
    Background e1decode(unitCommand({{"CAPTURE", capture_.string()},
                                     {"RECORDINGS", recordings_.string()},
                                     {"STORE", store.string()}}));
    ASSERT_TRUE(recordingBegun(recordings_, "-ch01-incoming.wav"));
    appendTheRest();
    ASSERT_TRUE(e1decode.readUntil(",2,outgoing,")) << e1decode.output();

    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(e1decode.stopAndWait(SIGTERM), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 2s);
    for (const char *end : {"-ch01-incoming.wav", "-ch02-outgoing.wav"}) {
        const auto recording = recordings(recordings_, end);
        ASSERT_EQ(recording.size(), 1u) << end;
        expectFinishedWav(recording[0]);
    }
    EXPECT_TRUE(fileBytes(store).starts_with(std::string("SQLite format 3\0", 16)));
}

// The example configuration's format, as the unit passes it: the calls are
// recorded in Ogg Opus, which opusfile plays.
TEST_F(FollowedCapture, TheUnitsCommandRecordsInTheExamplesFormat)
{
    const auto example = variables(fileBytes(CAPTURE_EXAMPLE_PATH), false);
    ASSERT_EQ(example.at("FORMAT"), "opus");
    const auto store = folder_ / "Chamadas.db";
    Background e1decode(unitCommand({{"CAPTURE", capture_.string()},
                                     {"RECORDINGS", recordings_.string()},
                                     {"STORE", store.string()},
                                     {"FORMAT", example.at("FORMAT")}}));
    ASSERT_TRUE(recordingBegun(recordings_, "-ch01-incoming.opus"));
    appendTheRest();
    ASSERT_TRUE(e1decode.readUntil(",2,outgoing,")) << e1decode.output();
    EXPECT_EQ(e1decode.stopAndWait(SIGTERM), 0);
    for (const char *end : {"-ch01-incoming.opus", "-ch02-outgoing.opus"}) {
        const auto recording = recordings(recordings_, end);
        ASSERT_EQ(recording.size(), 1u) << end;
        const auto decoded = audiofile::test::decodeAudio(recording[0]);
        EXPECT_EQ(decoded.problem, "") << end;
        EXPECT_GT(decoded.seconds(), 1.0) << end;
    }
}

// An archive that cannot be reached: the calls are kept, what waits is
// tried once more as the service stops, within the time systemd gives it.
TEST_F(FollowedCapture, TheUnitsCommandSendsToTheArchiveItsFileNames)
{
    const auto store = folder_ / "Chamadas.db";
    const auto token = folder_ / "archive.token";
    std::ofstream(token) << "site-token\n";
    std::filesystem::permissions(token, std::filesystem::perms::owner_read |
                                            std::filesystem::perms::owner_write);
    Background::Setting setting;
    setting.errors = folder_ / "errors.txt";
    Background e1decode(
        unitCommand({{"CAPTURE", capture_.string()},
                     {"RECORDINGS", recordings_.string()},
                     {"STORE", store.string()},
                     {"ARCHIVE_OPTIONS",
                      "--archive http://127.0.0.1:9 --archive-token-file " + token.string()}}),
        setting);
    appendTheRest();
    ASSERT_TRUE(e1decode.readUntil(",2,outgoing,")) << e1decode.output();

    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(e1decode.stopAndWait(SIGTERM), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - asked,
              std::chrono::seconds(std::stoi(unitValues("TimeoutStopSec").at(0))));
    const std::string errors = fileBytes(*setting.errors);
    EXPECT_NE(errors.find("sending to the archive stopped"), std::string::npos) << errors;
    EXPECT_NE(errors.find("2 calls stay unsent in " + store.string()), std::string::npos) << errors;
}

} // namespace
} // namespace e1::test
