// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"

#include "e1/signalling/mfreceiver.h"
#include "e1/signalling/mfsignal.h"
#include "e1/spandsp.h"

#include <gtest/gtest.h>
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
        for (const auto sample : piece) {
            if (const auto onset = receiver.push(sample, time); onset.signal)
                onsets.push_back(onset);
            time += kFrameMicros;
        }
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
    for (int signal = 1; signal <= 15; ++signal) {
        MfReceiver receiver(forward);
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
    MfReceiver receiver(forward);
    EXPECT_TRUE(receive(receiver, {tone(!forward, 5, 200)}).empty());
}

INSTANTIATE_TEST_SUITE_P(Directions, MfReceiverSignalsTest,
                         ::testing::Values(Direction{"Forward", true},
                                           Direction{"Backward", false}),
                         byName);

TEST(MfReceiver, IgnoresABurstShorterThanTwoBlocks)
{
    MfReceiver receiver(true);
    EXPECT_TRUE(receive(receiver, {silence(30), tone(true, 3, 10), silence(100)}).empty());
}

TEST(MfReceiver, BridgesAShortGapInOneSignal)
{
    MfReceiver receiver(true);
    const auto onsets =
        receive(receiver, {tone(true, 7, 70), silence(5), tone(true, 7, 70), silence(60)});
    ASSERT_EQ(onsets.size(), 1u);
    EXPECT_EQ(onsets[0].signal, 7);
}

TEST(MfReceiver, RecognisesTheSameSignalAgainAfterAPause)
{
    MfReceiver receiver(false);
    const auto onsets =
        receive(receiver, {tone(false, 1, 80), silence(70), tone(false, 1, 80), silence(60)});
    ASSERT_EQ(onsets.size(), 2u);
}

TEST(MfReceiver, HearsQuietAndLoudSignals)
{
    for (const double gain : {0.2, 2.0}) {
        MfReceiver receiver(true);
        const auto onsets = receive(receiver, {tone(true, 10, 90, gain), silence(60)});
        ASSERT_EQ(onsets.size(), 1u) << "gain " << gain;
        EXPECT_EQ(onsets[0].signal, 10);
    }
}

} // namespace
} // namespace e1
