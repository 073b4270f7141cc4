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
    // Given no state to fill, spandsp allocates one, which is why it is freed below.
    r2_mf_tx_state_t *transmitter = r2_mf_tx_init(nullptr, forward);
    // The transmitter goes on sounding the one signal it was given, so it fills the whole buffer
    // whatever the length.
    r2_mf_tx_put(transmitter, mfCharacter(signal));
    // Eight samples a millisecond: 80 ms make 640.
    std::vector<std::int16_t> linear(static_cast<std::size_t>(milliseconds * 8));
    r2_mf_tx(transmitter, linear.data(), static_cast<int>(linear.size()));
    r2_mf_tx_free(transmitter);
    std::vector<std::uint8_t> aLaw;
    // The gain is applied to the linear samples, before the A-law coding, because A-law codes are
    // not proportional to the level.
    for (const auto sample : linear)
        aLaw.push_back(linear_to_alaw(static_cast<int>(sample * gain)));
    return aLaw;
}

std::vector<std::uint8_t> silence(int milliseconds)
{
    // 0xD5 is A-law's code for a zero sample.
    return std::vector<std::uint8_t>(static_cast<std::size_t>(milliseconds * 8), 0xD5);
}

// Plays the pieces one after another as a single channel and collects what the receiver reports.
// The receiver keeps its state between pieces, so a signal may run across their borders.
std::vector<MfReceiver::Onset> receive(MfReceiver &receiver,
                                       const std::vector<std::vector<std::uint8_t>> &pieces)
{
    std::vector<MfReceiver::Onset> onsets;
    CaptureTime time = 0;
    for (const auto &piece : pieces) {
        const int count = static_cast<int>(piece.size());
        receiver.push(piece.data(), 1, count, time,
                      [&](int, MfReceiver::Onset onset) { onsets.push_back(onset); });
        // Keeps one clock over all pieces, starting at 0: after 40 ms of silence, 320 samples, the
        // next piece starts at 40,000 µs.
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

// The set of signals is the same in both directions, numbered 1 to 15, but each direction has its
// own tones, so the test runs once for each.
TEST_P(MfReceiverSignalsTest, RecognisesEachOfTheFifteenSignalsOnce)
{
    const bool forward = GetParam().forward;
    MfBlockJudge judge(forward);
    for (int signal = 1; signal <= 15; ++signal) {
        // A new receiver for each signal, so none starts with the previous one still in progress;
        // the judge can be shared.
        MfReceiver receiver(judge);
        // The silence after the tone gives a second, false onset the chance to show up.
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
    // At 200 ms the tone is far longer than the signals recognised above, so only its frequencies
    // can be the reason for ignoring it.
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
    // Tries the 10 ms burst, 80 samples, at one place only; the sweep over every offset further
    // down is for bursts under 7 ms.
    EXPECT_TRUE(receive(receiver, {silence(30), tone(true, 3, 10), silence(100)}).empty());
}

TEST(MfReceiver, BridgesAShortGapInOneSignal)
{
    MfBlockJudge judge(true);
    MfReceiver receiver(judge);
    // Were the 5 ms gap taken as the end of the signal, the second half would be reported as
    // another 7.
    const auto onsets =
        receive(receiver, {tone(true, 7, 70), silence(5), tone(true, 7, 70), silence(60)});
    ASSERT_EQ(onsets.size(), 1u);
    EXPECT_EQ(onsets[0].signal, 7);
}

TEST(MfReceiver, RecognisesTheSameSignalAgainAfterAPause)
{
    MfBlockJudge judge(false);
    MfReceiver receiver(judge);
    // The counterpart of the bridged gap: 70 ms of silence ends the signal, so the same digit
    // dialled twice counts twice.
    const auto onsets =
        receive(receiver, {tone(false, 1, 80), silence(70), tone(false, 1, 80), silence(60)});
    ASSERT_EQ(onsets.size(), 2u);
}

TEST(MfReceiver, HearsQuietAndLoudSignals)
{
    // About 14 dB below and 6 dB above the transmitter's own level.
    for (const double gain : {0.2, 2.0}) {
        MfBlockJudge judge(true);
        MfReceiver receiver(judge);
        const auto onsets = receive(receiver, {tone(true, 10, 90, gain), silence(60)});
        ASSERT_EQ(onsets.size(), 1u) << "gain " << gain;
        EXPECT_EQ(onsets[0].signal, 10);
    }
}

// Makes one unbroken run of samples, so that a whole exchange can be pushed at once.
std::vector<std::uint8_t> joined(const std::vector<std::vector<std::uint8_t>> &pieces)
{
    std::vector<std::uint8_t> samples;
    for (const auto &piece : pieces)
        samples.insert(samples.end(), piece.begin(), piece.end());
    return samples;
}

// Counts samples, not milliseconds, so a signal can be shifted by a single sample.
std::vector<std::uint8_t> quietSamples(int samples)
{
    return std::vector<std::uint8_t>(static_cast<std::size_t>(samples), kIdleALaw);
}

// The fastest registers' cycles: signals and gaps as short as 30 ms, the
// first signal at any offset against the receiver's blocks (from its very
// first sample on), at the levels receivers must hear.
struct FastCycles
{
    std::string name;
    bool forward;
    int signalMs;
    int gapMs;
    double gain;   // on spandsp's −11 dBm0 a tone
    int noise = 0; // the line's noise, at most this much of 32 767 either way
};

// The samples with a line's noise added.
std::vector<std::uint8_t> withNoise(std::vector<std::uint8_t> samples, int noise)
{
    // The fixed seed adds the same noise in every run, so a failure can be repeated.
    std::mt19937 random(7);
    // With a noise of 0 the range is 0 to 0, which is valid and adds nothing.
    std::uniform_int_distribution<int> added(-noise, noise);
    for (auto &sample : samples)
        sample = linear_to_alaw(alaw_to_linear(sample) + added(random));
    return samples;
}

class MfReceiverFastCyclesTest : public ::testing::TestWithParam<FastCycles>
{
};

// Each signal twice, as the digits "33" are sent, then another: three
// signals, each dated near its start, wherever they fall.
TEST_P(MfReceiverFastCyclesTest, HearsEverySignalWhereverItFalls)
{
    const FastCycles &cycles = GetParam();
    MfBlockJudge judge(cycles.forward);
    for (int signal = 1; signal <= 15; ++signal) {
        // The next signal, wrapping round: 1 gives 2 and 15 gives 1, so it is never the same as
        // the first.
        const int other = signal % 15 + 1;
        const auto tone1 = tone(cycles.forward, signal, cycles.signalMs, cycles.gain);
        const auto tone2 = tone(cycles.forward, other, cycles.signalMs, cycles.gain);
        const auto gap = silence(cycles.gapMs);
        // Moves the first tone one sample at a time through a whole block; at 0 the tone begins
        // with the very first sample.
        for (int offset = 0; offset < MfReceiver::kBlockSamples; ++offset) {
            const auto samples = withNoise(
                joined({quietSamples(offset), tone1, gap, tone1, gap, tone2, silence(60)}),
                cycles.noise);
            MfReceiver receiver(judge);
            std::vector<MfReceiver::Onset> onsets;
            // Everything goes in as one run dated 0, so a sample's time is its index times the
            // length of a frame.
            receiver.push(samples.data(), 1, static_cast<int>(samples.size()), 0,
                          [&](int, MfReceiver::Onset onset) { onsets.push_back(onset); });
            SCOPED_TRACE("signal " + std::to_string(signal) + ", offset " + std::to_string(offset));
            ASSERT_EQ(onsets.size(), 3u);
            // From the start of one signal to the next: 30 ms and 30 ms make 480 samples. Both
            // tones have the same length, so the third signal starts two cycles in.
            const int cycle = static_cast<int>(tone1.size() + gap.size());
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(onsets[i].signal, i < 2 ? signal : other);
                // With offset 10 and a cycle of 480, the third signal starts at sample 970, or
                // 121,250 µs.
                const CaptureTime start = (offset + i * cycle) * kFrameMicros;
                // Within the first block that holds it.
                EXPECT_GE(onsets[i].time, start - 3'000);
                EXPECT_LE(onsets[i].time, start + 9'000);
            }
        }
    }
}

// The gain multiplies the amplitude: 0.07 is about −23 dB, which takes −11 dBm0 down to −34.
INSTANTIATE_TEST_SUITE_P(
    Timings, MfReceiverFastCyclesTest,
    ::testing::Values(FastCycles{"Forward30msGaps30ms", true, 30, 30, 1},
                      FastCycles{"Backward30msGaps30ms", false, 30, 30, 1},
                      FastCycles{"Forward34msGaps25msLoud", true, 34, 25, 2},
                      FastCycles{"Backward40msGaps30msQuiet", false, 40, 30, 0.1},
                      FastCycles{"Forward30msGaps40msAtMinus34dBm0", true, 30, 40, 0.07},
                      FastCycles{"Backward30msGaps30msOnANoisyLine", false, 30, 30, 1, 100}),
    byName);

// Q.441's receivers take no signal shorter than 7 ms, wherever it falls and
// however loud.
TEST_P(MfReceiverSignalsTest, TakesNoSignalShorterThanSevenMilliseconds)
{
    const bool forward = GetParam().forward;
    MfBlockJudge judge(forward);
    for (const double gain : {1.0, 2.0}) {
        for (int signal = 1; signal <= 15; ++signal) {
            const auto whole = tone(forward, signal, 7, gain);
            // 7 ms are 56 samples, so the lengths tried are 55, 47 and so on down to 7, all short
            // of the limit.
            for (int length = static_cast<int>(whole.size()) - 1; length > 0; length -= 8) {
                const std::vector<std::uint8_t> burst(whole.begin(), whole.begin() + length);
                // Goes one hop further than a block, so bursts that begin just after the first
                // block are tried too.
                for (int offset = 0; offset < MfReceiver::kBlockSamples + MfReceiver::kHop;
                     ++offset) {
                    MfReceiver receiver(judge);
                    EXPECT_TRUE(
                        receive(receiver, {quietSamples(offset), burst, silence(60)}).empty())
                        << "signal " << signal << ", " << length << " samples at " << offset;
                }
            }
        }
    }
}

// A dropout of 7 ms in a signal is bridged wherever it falls.
TEST_P(MfReceiverSignalsTest, BridgesASevenMillisecondDropoutWhereverItFalls)
{
    const bool forward = GetParam().forward;
    MfBlockJudge judge(forward);
    for (int signal = 1; signal <= 15; ++signal) {
        auto broken = tone(forward, signal, 80);
        // Silences samples 300 to 355 of 640, which leaves about 36 ms of tone on either side.
        // Each part could pass for a signal of its own if the gap were not bridged.
        std::fill_n(broken.begin() + 300, 7 * 8, kIdleALaw);
        for (int offset = 0; offset < MfReceiver::kBlockSamples; ++offset) {
            MfReceiver receiver(judge);
            const auto onsets = receive(receiver, {quietSamples(offset), broken, silence(60)});
            ASSERT_EQ(onsets.size(), 1u) << "signal " << signal << ", offset " << offset;
            EXPECT_EQ(onsets[0].signal, signal);
        }
    }
}

// The sample at which the receiver spoke up, beside the onset it reported, which is dated earlier.
// Comparing both shows that the run length changes neither the result nor the moment it is known.
struct HeardAt
{
    std::size_t sample;
    MfReceiver::Onset onset;
};

// The decoder hands a receiver a channel's timeslot of a run of frames at a
// time; runs of any length must be heard as the samples one by one.
class MfReceiverRunsTest : public ::testing::TestWithParam<int>
{
};

TEST_P(MfReceiverRunsTest, HearsRunsOfFramesAsSamplesOneByOne)
{
    constexpr int kTimeslot = 7;
    // The second 4 follows a pause and so counts again: three onsets in all.
    const auto samples = joined({silence(30), tone(false, 4, 90), silence(70), tone(false, 4, 80),
                                 silence(70), tone(false, 11, 85), silence(40)});

    MfBlockJudge judge(false);
    MfReceiver single(judge);
    std::vector<HeardAt> expected;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto time = static_cast<CaptureTime>(i) * kFrameMicros;
        // With runs of one sample the index passed to the callback says nothing new, so the loop's
        // own position is recorded.
        single.push(&samples[i], 1, 1, time, [&](int, MfReceiver::Onset onset) {
            expected.push_back({i, onset});
        });
    }
    ASSERT_EQ(expected.size(), 3u);

    // The other timeslots carry 0xFF, so a receiver that stepped wrongly through the frames would
    // hear something other than the samples.
    std::vector<std::uint8_t> frames(samples.size() * kFrameBytes, 0xFF);
    for (std::size_t i = 0; i < samples.size(); ++i)
        frames[i * kFrameBytes + kTimeslot] = samples[i];
    MfReceiver runs(judge);
    std::vector<HeardAt> heard;
    const std::size_t run = static_cast<std::size_t>(GetParam());
    for (std::size_t first = 0; first < samples.size(); first += run) {
        // The last run may be shorter: the 3,720 samples in runs of 1,000 end with one of 720.
        const auto count = static_cast<int>(std::min(run, samples.size() - first));
        // Starts at the timeslot's byte in the run's first frame and steps a whole frame at a
        // time, so it meets only that channel.
        runs.push(frames.data() + first * kFrameBytes + kTimeslot, kFrameBytes, count,
                  static_cast<CaptureTime>(first) * kFrameMicros,
                  [&](int index, MfReceiver::Onset onset) {
                      // The index counts from the start of the run, so the run's first sample is
                      // added to compare it with the sample-by-sample position.
                      heard.push_back({first + static_cast<std::size_t>(index), onset});
                  });
    }

    ASSERT_EQ(heard.size(), expected.size());
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].sample, expected[i].sample) << "signal " << i;
        EXPECT_EQ(heard[i].onset.signal, expected[i].onset.signal) << "signal " << i;
        // No tolerance here: the times must be identical, not just close.
        EXPECT_EQ(heard[i].onset.time, expected[i].onset.time) << "signal " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(RunLengths, MfReceiverRunsTest,
                         ::testing::Values(1, 8, 132, 133, 134, 1000));

// spandsp's verdict on one block, from a detector made afresh for it.
int spandspVerdict(bool forward, const MfBlockJudge::Block &block)
{
    // With no callback given, the verdict has to be fetched afterwards. A detector used for an
    // earlier block could carry something over, hence a new one each time.
    r2_mf_rx_state_t *detector = r2_mf_rx_init(nullptr, forward, nullptr, nullptr);
    std::vector<std::int16_t> linear;
    for (const auto sample : block)
        linear.push_back(alaw_to_linear(sample));
    r2_mf_rx(detector, linear.data(), static_cast<int>(linear.size()));
    const int detected = r2_mf_rx_get(detector);
    r2_mf_rx_free(detector);
    // No detection, and a character that is no signal, both become 0, the judge's own value for
    // none.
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
        // Takes a block every 11 samples for as long as a whole one fits, so the copy never reads
        // past the tone's 800 samples.
        for (std::size_t offset = 0; offset + MfBlockJudge::kBlockSamples <= samples.size();
             offset += 11) {
            // The reference is good only until the next block is added, which may move the
            // vector's contents.
            MfBlockJudge::Block &block = blocks.emplace_back();
            std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(offset), block.size(),
                        block.begin());
        }
    }
    std::mt19937 random(20);
    // Drawn as int, because the standard does not allow this distribution for a byte type.
    std::uniform_int_distribution<int> byte(0, 255);
    // Taken before the noise is added: blocks below this index are tones, the rest noise.
    const std::size_t tones = blocks.size();
    for (int i = 0; i < 20'000; ++i) {
        MfBlockJudge::Block &noise = blocks.emplace_back();
        std::generate(noise.begin(), noise.end(), [&] { return byte(random); });
    }

    MfBlockJudge judge(forward);
    std::set<int> signalsSeen;
    // The first pass fills the judge and the second asks for the same blocks again, when some
    // verdicts must be worked out anew. Both passes have to agree with spandsp.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const int verdict = judge.signalOf(blocks[i]);
            ASSERT_EQ(verdict, spandspVerdict(forward, blocks[i]))
                << "pass " << pass << ", block " << i;
            // Noise is left out, so a signal found in it by chance cannot stand in for one missed
            // among the tones.
            if (i < tones)
                signalsSeen.insert(verdict);
        }
    }
    std::set<int> everySignal;
    for (int signal = 1; signal <= 15; ++signal)
        everySignal.insert(signal);
    // Agreement alone would also hold if both sides answered 0 throughout. The sets must match
    // exactly, so each signal has to be recognised and no tone block may give 0.
    EXPECT_EQ(signalsSeen, everySignal);
}

} // namespace
} // namespace e1
