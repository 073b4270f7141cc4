// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"

#include "e1/signalling/mfsignal.h"
#include "signalling/mfreceiver.h"
#include "spandspheaders.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <vector>

namespace e1 {
namespace {

// Tones straight from spandsp's transmitter, A-law coded as on the line.
std::vector<std::uint8_t> tone(bool forward, int signal, int milliseconds, double gain = 1)
{
    r2_mf_tx_state_t *transmitter = r2_mf_tx_init(nullptr, forward);
    r2_mf_tx_put(transmitter, mfCharacter(signal));
    std::vector<std::int16_t> linear(static_cast<std::size_t>(milliseconds * 8));
    r2_mf_tx(transmitter, linear.data(), static_cast<int>(linear.size()));
    r2_mf_tx_free(transmitter);
    std::vector<std::uint8_t> aLaw;
    for (const auto sample : linear)
        aLaw.push_back(linear_to_alaw(static_cast<int>(sample * gain)));
    return aLaw;
}

std::vector<std::uint8_t> silence(int milliseconds)
{
    return std::vector<std::uint8_t>(static_cast<std::size_t>(milliseconds * 8), 0xD5);
}

std::vector<MfReceiver::Onset> receive(MfReceiver &receiver,
                                       const std::vector<std::vector<std::uint8_t>> &pieces)
{
    std::vector<MfReceiver::Onset> onsets;
    CaptureTime time = 0;
    for (const auto &piece : pieces) {
        const int count = static_cast<int>(piece.size());
        receiver.push(piece.data(), 1, count, time,
                      [&](int, MfReceiver::Onset onset) { onsets.push_back(onset); });
        time += count * kFrameMicros;
    }
    return onsets;
}

struct Direction
{
    std::string name;
    bool forward;
};

class MfReceiverSignalsTest : public ::testing::TestWithParam<Direction>
{
};

TEST_P(MfReceiverSignalsTest, RecognisesEachOfTheFifteenSignalsOnce)
{
    const bool forward = GetParam().forward;
    MfBlockJudge judge(forward);
    for (int signal = 1; signal <= 15; ++signal) {
        MfReceiver receiver(judge);
        const auto onsets =
            receive(receiver, {silence(40), tone(forward, signal, 80), silence(60)});
        ASSERT_EQ(onsets.size(), 1u) << "signal " << signal;
        EXPECT_EQ(onsets[0].signal, signal);
        // The onset is dated to within a block of the tone's start.
        EXPECT_NEAR(static_cast<double>(onsets[0].time), 40'000.0, 17'000.0);
    }
}

TEST_P(MfReceiverSignalsTest, IgnoresTheOtherDirectionsTones)
{
    const bool forward = GetParam().forward;
    MfBlockJudge judge(forward);
    MfReceiver receiver(judge);
    EXPECT_TRUE(receive(receiver, {tone(!forward, 5, 200)}).empty());
}

INSTANTIATE_TEST_SUITE_P(Directions, MfReceiverSignalsTest,
                         ::testing::Values(Direction{"Forward", true},
                                           Direction{"Backward", false}),
                         byName);

TEST(MfReceiver, IgnoresABurstShorterThanTwoBlocks)
{
    MfBlockJudge judge(true);
    MfReceiver receiver(judge);
    EXPECT_TRUE(receive(receiver, {silence(30), tone(true, 3, 10), silence(100)}).empty());
}

TEST(MfReceiver, BridgesAShortGapInOneSignal)
{
    MfBlockJudge judge(true);
    MfReceiver receiver(judge);
    const auto onsets =
        receive(receiver, {tone(true, 7, 70), silence(5), tone(true, 7, 70), silence(60)});
    ASSERT_EQ(onsets.size(), 1u);
    EXPECT_EQ(onsets[0].signal, 7);
}

TEST(MfReceiver, RecognisesTheSameSignalAgainAfterAPause)
{
    MfBlockJudge judge(false);
    MfReceiver receiver(judge);
    const auto onsets =
        receive(receiver, {tone(false, 1, 80), silence(70), tone(false, 1, 80), silence(60)});
    ASSERT_EQ(onsets.size(), 2u);
}

TEST(MfReceiver, HearsQuietAndLoudSignals)
{
    for (const double gain : {0.2, 2.0}) {
        MfBlockJudge judge(true);
        MfReceiver receiver(judge);
        const auto onsets = receive(receiver, {tone(true, 10, 90, gain), silence(60)});
        ASSERT_EQ(onsets.size(), 1u) << "gain " << gain;
        EXPECT_EQ(onsets[0].signal, 10);
    }
}

struct HeardAt
{
    std::size_t sample;
    MfReceiver::Onset onset;
};

std::vector<std::uint8_t> joined(const std::vector<std::vector<std::uint8_t>> &pieces)
{
    std::vector<std::uint8_t> samples;
    for (const auto &piece : pieces)
        samples.insert(samples.end(), piece.begin(), piece.end());
    return samples;
}

// The decoder hands a receiver a channel's timeslot of a run of frames at a
// time; runs of any length must be heard as the samples one by one.
class MfReceiverRunsTest : public ::testing::TestWithParam<int>
{
};

TEST_P(MfReceiverRunsTest, HearsRunsOfFramesAsSamplesOneByOne)
{
    constexpr int kTimeslot = 7;
    const auto samples = joined({silence(30), tone(false, 4, 90), silence(70), tone(false, 4, 80),
                                 silence(70), tone(false, 11, 85), silence(40)});

    MfBlockJudge judge(false);
    MfReceiver single(judge);
    std::vector<HeardAt> expected;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto time = static_cast<CaptureTime>(i) * kFrameMicros;
        single.push(&samples[i], 1, 1, time, [&](int, MfReceiver::Onset onset) {
            expected.push_back({i, onset});
        });
    }
    ASSERT_EQ(expected.size(), 3u);

    std::vector<std::uint8_t> frames(samples.size() * kFrameBytes, 0xFF);
    for (std::size_t i = 0; i < samples.size(); ++i)
        frames[i * kFrameBytes + kTimeslot] = samples[i];
    MfReceiver runs(judge);
    std::vector<HeardAt> heard;
    const std::size_t run = static_cast<std::size_t>(GetParam());
    for (std::size_t first = 0; first < samples.size(); first += run) {
        const auto count = static_cast<int>(std::min(run, samples.size() - first));
        runs.push(frames.data() + first * kFrameBytes + kTimeslot, kFrameBytes, count,
                  static_cast<CaptureTime>(first) * kFrameMicros,
                  [&](int index, MfReceiver::Onset onset) {
                      heard.push_back({first + static_cast<std::size_t>(index), onset});
                  });
    }

    ASSERT_EQ(heard.size(), expected.size());
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].sample, expected[i].sample) << "signal " << i;
        EXPECT_EQ(heard[i].onset.signal, expected[i].onset.signal) << "signal " << i;
        EXPECT_EQ(heard[i].onset.time, expected[i].onset.time) << "signal " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(RunLengths, MfReceiverRunsTest,
                         ::testing::Values(1, 8, 132, 133, 134, 1000));

// spandsp's verdict on one block, from a detector made afresh for it.
int spandspVerdict(bool forward, const MfBlockJudge::Block &block)
{
    r2_mf_rx_state_t *detector = r2_mf_rx_init(nullptr, forward, nullptr, nullptr);
    std::vector<std::int16_t> linear;
    for (const auto sample : block)
        linear.push_back(alaw_to_linear(sample));
    r2_mf_rx(detector, linear.data(), static_cast<int>(linear.size()));
    const int detected = r2_mf_rx_get(detector);
    r2_mf_rx_free(detector);
    return detected > 0 ? mfSignal(static_cast<char>(detected)).value_or(0) : 0;
}

// What the judge keeps is spandsp's own verdict: for blocks of every
// signal's tone at many offsets, and for them again after more blocks of
// noise than the judge has places for have pushed many of them out.
TEST_P(MfReceiverSignalsTest, TheJudgeKeepsSpandspsOwnVerdicts)
{
    const bool forward = GetParam().forward;
    std::vector<MfBlockJudge::Block> blocks;
    for (int signal = 1; signal <= 15; ++signal) {
        const auto samples = tone(forward, signal, 100);
        for (std::size_t offset = 0; offset + MfBlockJudge::kBlockSamples <= samples.size();
             offset += 11) {
            MfBlockJudge::Block &block = blocks.emplace_back();
            std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(offset), block.size(),
                        block.begin());
        }
    }
    std::mt19937 random(20);
    std::uniform_int_distribution<int> byte(0, 255);
    const std::size_t tones = blocks.size();
    for (int i = 0; i < 20'000; ++i) {
        MfBlockJudge::Block &noise = blocks.emplace_back();
        std::generate(noise.begin(), noise.end(), [&] { return byte(random); });
    }

    MfBlockJudge judge(forward);
    std::set<int> signalsSeen;
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const int verdict = judge.signalOf(blocks[i]);
            ASSERT_EQ(verdict, spandspVerdict(forward, blocks[i]))
                << "pass " << pass << ", block " << i;
            if (i < tones)
                signalsSeen.insert(verdict);
        }
    }
    std::set<int> everySignal;
    for (int signal = 1; signal <= 15; ++signal)
        everySignal.insert(signal);
    EXPECT_EQ(signalsSeen, everySignal);
}

} // namespace
} // namespace e1
