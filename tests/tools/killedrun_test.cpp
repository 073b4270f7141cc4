// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "e1decoderun.h"

#include "decodedaudio.h"
#include "filebytes.h"
#include "wavreader.h"

#include <gtest/gtest.h>

namespace e1::test {
namespace {

// Three rounds of answered calls on every channel, each with a tone from
// the caller: more lines than the pipe below holds, and recordings open
// at any moment.
std::string busyTrunk()
{
    std::string calls;
    for (int round = 0; round < 3; ++round) {
        for (int channel = 1; channel <= 30; ++channel) {
            if (!calls.empty())
                calls += ",\n";
            calls += R"({"channel": )" + std::to_string(channel) + R"(, "at": )" +
                     std::to_string(0.1 + 9 * round + 0.05 * channel) +
                     R"(, "ani": "1140041234", "dnis": "2000", "ring": 0.3, "hold": 3,
                         "callerAudio": {"type": "tone", "frequency": 700}})";
        }
    }
    return R"({"start": "2026-12-14T09:31:05Z", "calls": [)" + calls + "]}";
}

struct KilledRun
{
    std::string name;
    std::string mode;
    // Seen once the run is well under way.
    std::string midway;
};

void PrintTo(const KilledRun &each, std::ostream *out)
{
    *out << each.name;
}

class KilledRunTest : public E1DecodeTest, public ::testing::WithParamInterface<KilledRun>
{
};

// Killed at once while it decodes, e1decode leaves only whole lines, and
// recordings whose headers lack at most half a second of what they hold.
TEST_P(KilledRunTest, LeavesWholeLinesAndPlayableRecordings)
{
    ASSERT_EQ(
        run("--write-capture " + writePlan(busyTrunk()).string() + " " + capture_.string()).status,
        0);
    const auto recordings = folder_ / "calls";
    Background::Setting setting;
    // It blocks on a full pipe long before its end, so it is killed midway.
    setting.pipeBytes = 4096;
    Background e1decode(
        {E1DECODE_PATH, GetParam().mode, "--record", recordings.string(), capture_.string()},
        setting);
    ASSERT_TRUE(e1decode.readUntil(GetParam().midway)) << e1decode.output();
    e1decode.kill();

    ASSERT_FALSE(e1decode.output().empty());
    EXPECT_EQ(e1decode.output().back(), '\n')
        << "a line cut short: " << e1decode.output().substr(e1decode.output().rfind('\n') + 1);
    int count = 0;
    for (const auto &entry : std::filesystem::directory_iterator(recordings)) {
        const auto wav = wav::test::readWav(entry.path());
        ASSERT_EQ(wav.riff, "RIFF") << entry.path();
        const std::uintmax_t held = wav.fileSize - wav.dataOffset;
        EXPECT_LE(wav.dataSize, held) << entry.path();
        EXPECT_LE(held - wav.dataSize, wav.byteRate / 2) << entry.path();
        ++count;
    }
    EXPECT_GT(count, 10);
}

class KilledRecordingTest : public E1DecodeTest, public ::testing::WithParamInterface<std::string>
{
};

// Killed at once while it records in FLAC or Opus, e1decode leaves
// recordings that their decoders play: each holds its header whole, and
// all but one just begun hold sound.
TEST_P(KilledRecordingTest, LeavesRecordingsTheirDecodersPlay)
{
    ASSERT_EQ(
        run("--write-capture " + writePlan(busyTrunk()).string() + " " + capture_.string()).status,
        0);
    const auto recordings = folder_ / "calls";
    Background::Setting setting;
    setting.pipeBytes = 4096;
    Background e1decode({E1DECODE_PATH, "--record", recordings.string(), "--format", GetParam(),
                         "--stereo", capture_.string()},
                        setting);
    ASSERT_TRUE(e1decode.readUntil(",15,incoming,")) << e1decode.output();
    e1decode.kill();

    int played = 0;
    for (const auto &entry : std::filesystem::directory_iterator(recordings)) {
        EXPECT_EQ(entry.path().extension(), "." + GetParam());
        const auto decoded = audiofile::test::decodeAudio(entry.path());
        // An Ogg Opus file still without a page of sound holds its two
        // header pages, which opusfile reads once sound follows.
        const std::string bytes = fileBytes(entry.path());
        if (!decoded.problem.empty() && bytes.find("OpusTags") != std::string::npos &&
            bytes.rfind("OggS") < bytes.find("OpusTags"))
            continue;
        EXPECT_EQ(decoded.problem, "") << entry.path();
        EXPECT_EQ(decoded.channels, 2) << entry.path();
        played += decoded.seconds() > 1.0 ? 1 : 0;
    }
    EXPECT_GT(played, 10);
}

INSTANTIATE_TEST_SUITE_P(Formats, KilledRecordingTest, ::testing::Values("flac", "opus"),
                         [](const auto &info) { return info.param; });

INSTANTIATE_TEST_SUITE_P(Modes, KilledRunTest,
                         ::testing::Values(KilledRun{"calls", "--calls", ",15,incoming,"},
                                           KilledRun{"events", "--events", ",15,network,digit,2,"}),
                         byName);

} // namespace
} // namespace e1::test
