#include "background.h"
#include "casenames.h"
#include "decodedcapture.h"
#include "filebytes.h"
#include "wavreader.h"

#include "e1/writer/capturewriter.h"
#include "e1/writer/jsonplan.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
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

} // namespace
} // namespace e1::test
