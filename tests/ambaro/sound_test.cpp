// SPDX-License-Identifier: Apache-2.0
#include "controlfixture.h"
#include "wavreader.h"

#include <algorithm>
#include <cmath>

namespace ambaro::test {
namespace {

using wav::test::readWav;
using wav::test::rms;
using wav::test::WavFile;

constexpr std::size_t kFrame = 800; // 100 ms

double decibels(double level)
{
    return 20 * std::log10(std::max(level, 1e-9));
}

int zeroCrossings(const std::vector<std::int16_t> &samples, std::size_t from, std::size_t count)
{
    int crossings = 0;
    for (std::size_t i = from + 1; i < from + count && i < samples.size(); ++i)
        crossings += (samples[i - 1] < 0) != (samples[i] < 0);
    return crossings;
}

// Records port 1 from the moment its logger reports the given status for
// the given model time, during one scripted call.
class Sound : public ControlFixture
{
public:
    WavFile recordFrom(int status, double seconds)
    {
        create(R"({"traffic": {"callsPerMinute": 0, "alarmsPerHour": 0, "errorsPerHour": 0},
                   "script": [{"wait": "logger", "port": 1},
                              {"call": {"port": 1, "ringSeconds": 30, "holdSeconds": 120}}]})");
        enableDriver();
        EXPECT_EQ(code(call(dispid::CreateLogger, 1, 1)), 0);
        const std::string wanted = "LS 1 " + std::to_string(status);
        for (int step = 0; step < 400; ++step) {
            advance(0.1);
            const auto lines = describe(takeEvents());
            if (std::find(lines.begin(), lines.end(), wanted) != lines.end())
                break;
        }
        const std::string path = (folder() / "call.wav").string();
        EXPECT_EQ(code(call(dispid::RecordFile, 1, std::u16string(path.begin(), path.end()), u"")),
                  0);
        advance(seconds);
        EXPECT_EQ(code(call(dispid::StopRecordFile, 1)), 0);
        return readWav(path);
    }
};

TEST_F(Sound, ConversationIsSpeechLikeTalkSpurtsAtTelephoneLevels)
{
    const WavFile wav = recordFrom(22, 60);
    ASSERT_EQ(wav.pcm.size(), 60u * 8000u);
    int talking = 0, pausing = 0, frames = 0;
    std::vector<int> crossings;
    for (std::size_t from = 0; from + kFrame <= wav.pcm.size(); from += kFrame, ++frames) {
        const double level = decibels(rms(wav.pcm, from, kFrame));
        EXPECT_LT(level, -6) << "clipping near full scale at " << from;
        if (level > -35) {
            ++talking;
            crossings.push_back(zeroCrossings(wav.pcm, from, kFrame));
        }
        if (level < -50)
            ++pausing;
    }
    // Both talk and pauses, as in a conversation; neither silence nor a
    // continuous tone.
    EXPECT_GT(talking, frames * 4 / 10);
    EXPECT_GT(pausing, frames / 20);
    const double overall = decibels(rms(wav.pcm, 0, wav.pcm.size()));
    EXPECT_GT(overall, -32);
    EXPECT_LT(overall, -14);
    // The spectrum moves from syllable to syllable: the zero-crossing rate
    // of speech frames spreads widely, where a tone's would be constant.
    const auto [low, high] = std::minmax_element(crossings.begin(), crossings.end());
    EXPECT_GT(*high - *low, 40);
}

TEST_F(Sound, RingingIs425HzOneSecondInFive)
{
    const WavFile wav = recordFrom(1, 20);
    int on = 0;
    for (std::size_t from = 0; from + kFrame <= wav.pcm.size(); from += kFrame) {
        // Frames wholly inside a burst of tone, at about -19 dBFS.
        if (decibels(rms(wav.pcm, from, kFrame)) < -20)
            continue;
        ++on;
        // 425 Hz crosses zero 85 times in 100 ms.
        EXPECT_NEAR(zeroCrossings(wav.pcm, from, kFrame), 85, 1);
    }
    // Four bursts of one second in 20 seconds, less the frames at their edges.
    EXPECT_GE(on, 30);
    EXPECT_LE(on, 40);
}

} // namespace
} // namespace ambaro::test
