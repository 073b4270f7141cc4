// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "decodedcapture.h"

#include "e1/signalling/mfsignal.h"
#include "e1/writer/capturewriter.h"
#include "spandspheaders.h"

#include <gtest/gtest.h>

namespace e1::test {
namespace {

// Builds register signalling by hand from spandsp's own tones, instead of from a planned call, and
// checks that the decoder reads the right numbers. The fixture lays tones and line signals on a
// Timeline, with positions counted in frames, 8 to the millisecond. Each cycle() or pulse()
// returns where the next may start, so the calls must be chained through that position. The
// timeline is then written to a file and decoded.
constexpr std::int64_t kFramesPerMs = 8;
constexpr int kChannel = 3;

// A tone straight from spandsp's transmitter, scaled to another level.
class SpandspTone final : public AudioSource
{
public:
    SpandspTone(bool forward, int signal, double gain)
        : transmitter_(r2_mf_tx_init(nullptr, forward)), gain_(gain)
    {
        r2_mf_tx_put(transmitter_, mfCharacter(signal));
    }
    ~SpandspTone() override { r2_mf_tx_free(transmitter_); }
    void fill(std::span<std::int16_t> samples) override
    {
        r2_mf_tx(transmitter_, samples.data(), static_cast<int>(samples.size()));
        // The cast does not clamp, so the gain must keep the scaled tone within 16 bits.
        for (auto &sample : samples)
            sample = static_cast<std::int16_t>(sample * gain_);
    }

private:
    r2_mf_tx_state_t *transmitter_;
    double gain_;
};

// How the two registers of a trunk behave: each step of a compelled cycle
// (tone on → answer on → tone off → answer off → next) takes its own time.
struct Registers
{
    std::string name;
    std::vector<int> stepMs; // used in turn, cycle after cycle
    double forwardGain = 1;
    double backwardGain = 1;
    bool pulsedEnd = false;
};

class HandmadeRegisterTest : public ::testing::TestWithParam<Registers>
{
protected:
    std::int64_t step()
    {
        const auto &steps = GetParam().stepMs;
        // The index runs on across cycles, so a list whose length is not four shifts against the
        // four steps of a cycle. With 30, 35, 40 the first cycle takes 30, 35, 40, 30 and the
        // second 35, 40, 30, 35.
        return steps[next_++ % steps.size()] * kFramesPerMs;
    }
    // The forward side is the network: an incoming call.
    std::int64_t cycle(std::int64_t at, int forward, int backward)
    {
        // Brisk from frame 2000: answer on at 2240, forward tone off at 2520, answer off at 2840,
        // next cycle at 3080.
        const std::int64_t backwardOn = at + step();
        const std::int64_t forwardOff = backwardOn + step();
        const std::int64_t backwardOff = forwardOff + step();
        timeline_.clip(kChannel, Side::Network, at, forwardOff,
                       std::make_shared<SpandspTone>(true, forward, GetParam().forwardGain));
        timeline_.clip(kChannel, Side::Pbx, backwardOn, backwardOff,
                       std::make_shared<SpandspTone>(false, backward, GetParam().backwardGain));
        return backwardOff + step();
    }
    // A backward signal of a fixed 150 ms with no forward tone to compel it.
    std::int64_t pulse(std::int64_t at, int backward)
    {
        timeline_.clip(kChannel, Side::Pbx, at, at + 150 * kFramesPerMs,
                       std::make_shared<SpandspTone>(false, backward, GetParam().backwardGain));
        return at + 150 * kFramesPerMs + step();
    }

    Timeline timeline_;
    std::size_t next_ = 0;
};

TEST_P(HandmadeRegisterTest, DecodesTheNumbers)
{
    const bool pulsedEnd = GetParam().pulsedEnd;
    timeline_.signal(kChannel, Side::Network, 800, 0b0001);
    timeline_.signal(kChannel, Side::Pbx, 1200, 0b1101);
    std::int64_t at = 2000;
    // Dialled 9 3 1, calling number 2 7 asked for after the first digit.
    for (const auto &[forward, backward] : std::vector<std::pair<int, int>>{
             {9, 5}, {1, 5}, {2, 5}, {7, 5}, {15, 1}, {3, 1}, {1, pulsedEnd ? 1 : 3}})
        at = cycle(at, forward, backward);
    // Here the last digit was answered with a request for another. None comes, and a second later
    // the pulse ends dialling.
    if (pulsedEnd)
        at = pulse(at + 1000 * kFramesPerMs, 3);
    at = cycle(at, 1, 6);
    timeline_.signal(kChannel, Side::Pbx, at + 2000, 0b0101);
    timeline_.signal(kChannel, Side::Network, at + 6000, 0b1001);
    timeline_.signal(kChannel, Side::Pbx, at + 7000, 0b1001);

    CapturePlan plan;
    // Leaves 2000 frames, 250 ms, after the last line signal.
    plan.seconds = static_cast<double>(at + 9000) / kFramesPerSecond;
    ScratchFolder folder;
    writeTimeline(timeline_, plan, folder / "capture.e1cap");
    const auto decoded = decodeFile(folder / "capture.e1cap");

    ASSERT_EQ(decoded.calls.size(), 1u);
    const calls::CallRecord &call = decoded.calls[0];
    EXPECT_EQ(call.dialledNumber, "931");
    EXPECT_EQ(call.callingNumber, "27");
    EXPECT_EQ(call.category, 1);
    EXPECT_EQ(call.bSignal, 6);
    EXPECT_TRUE(call.answer);
}

// The gains 0.12 and 1.7 set the two directions about 23 dB apart.
INSTANTIATE_TEST_SUITE_P(
    Trunks, HandmadeRegisterTest,
    ::testing::Values(Registers{"Brisk", {30, 35, 40}}, Registers{"Leisurely", {90, 140, 120, 100}},
                      Registers{"Uneven", {30, 150, 45, 80, 35}},
                      Registers{"QuietForwardLoudBackward", {50, 60}, 0.12, 1.7},
                      Registers{"EndOfDiallingByPulsedA3", {40, 70, 55}, 1, 1, true}),
    byName);

} // namespace
} // namespace e1::test
