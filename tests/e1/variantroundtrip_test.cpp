// SPDX-License-Identifier: Apache-2.0
#include "decodedcapture.h"

#include "e1/signalling/mfsignal.h"
#include "e1/signalling/r2variants.h"
#include "spandspheaders.h"

#include <spandsp/tone_generate.h>

#include <algorithm>
#include <gtest/gtest.h>
#include <tuple>

namespace e1::test {
namespace {

// An MF signal from spandsp's tone generator, its two frequencies at levels
// of their own: other registers' levels and twists than the writer's.
class TwistedTone final : public AudioSource
{
public:
    // dBm0 of the signal's first frequency, and how much quieter the second is.
    TwistedTone(bool forward, int signal, int level, int twist)
    {
        const auto [first, second] = mfFrequencies(forward, signal);
        descriptor_ = tone_gen_descriptor_init(nullptr, first, level, second, level - twist, 60'000,
                                               0, 0, 0, false);
        generator_ = tone_gen_init(nullptr, descriptor_);
    }
    ~TwistedTone() override
    {
        tone_gen_free(generator_);
        tone_gen_descriptor_free(descriptor_);
    }
    TwistedTone(const TwistedTone &) = delete;
    TwistedTone &operator=(const TwistedTone &) = delete;
    void fill(std::span<std::int16_t> samples) override
    {
        tone_gen(generator_, samples.data(), static_cast<int>(samples.size()));
    }

private:
    tone_gen_descriptor_t *descriptor_ = nullptr;
    tone_gen_state_t *generator_ = nullptr;
};

// How the registers of a trunk sound and pace their cycles.
struct Registers
{
    const char *name;
    RegisterStyle style;
};

RegisterStyle twisted(int level, int twist, int stepMinMs, int stepMaxMs)
{
    RegisterStyle style;
    style.tone = [level, twist](bool forward, int signal) {
        return std::make_shared<TwistedTone>(forward, signal, level, twist);
    };
    style.stepMinMs = stepMinMs;
    style.stepMaxMs = stepMaxMs;
    return style;
}

const std::vector<Registers> kRegisters = {
    {"Writer", {}},
    // Quiet, the second frequency 5 dB down, cycles as brisk as receivers
    // allow.
    {"QuietBrisk", twisted(-30, 5, 30, 35)},
    // Loud, the second frequency 5 dB up, each step slow.
    {"LoudLeisurely", twisted(-6, -5, 180, 250)},
};

// A call of each shape the variant's registers play, both ways, each on a
// channel of its own: the calling number asked for after the first dialled
// digit and after the last, dialling ended by time-out, a withheld calling
// number, a busy line and congestion.
std::vector<CallPlan> callsOf(const R2Variant &variant)
{
    const auto result = [&](GroupB meaning) { return variant.signalFor(meaning).value(); };
    std::vector<CallPlan> calls(7);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        CallPlan &call = calls[i];
        call.channel = static_cast<int>(i) * 4 + 1;
        call.direction = i % 2 ? calls::Direction::Outgoing : calls::Direction::Incoming;
        call.at = 0.1 + 0.05 * static_cast<double>(i);
        call.callingNumber = "11303020" + std::to_string(i);
        call.dialledNumber = "4002" + std::to_string(i);
        call.bSignal = result(GroupB::FreeCharged);
        call.ringSeconds = 0.3;
        call.holdSeconds = 0.8;
    }
    calls[1].callingNumberFirst = false;
    calls[1].clears = calls::Party::Called;
    calls[2].pulsedEnd = true;
    calls[3].pulsedEnd = true;
    calls[3].callingNumberFirst = false;
    calls[4].callingNumberRestricted = true;
    calls[5].bSignal = result(GroupB::Busy);
    calls[5].answered = false;
    calls[6].congestion = true;
    return calls;
}

class VariantRoundTripTest
    : public ::testing::TestWithParam<std::tuple<const R2Variant *, Registers>>
{
};

TEST_P(VariantRoundTripTest, DecodesTheCallsAsWritten)
{
    const R2Variant &variant = *std::get<0>(GetParam());
    CapturePlan plan;
    plan.variant = &variant;
    plan.registers = std::get<1>(GetParam()).style;
    plan.calls = callsOf(variant);
    DecoderOptions options;
    options.variant = &variant;
    ScratchFolder folder;
    const auto capture = writeAndDecode(plan, folder, options);

    EXPECT_TRUE(eventsOf(capture.decoded.events, EventKind::Error).empty());
    ASSERT_EQ(capture.decoded.calls.size(), plan.calls.size());
    for (const CallPlan &call : plan.calls) {
        const auto record =
            std::ranges::find(capture.decoded.calls, call.channel, &calls::CallRecord::channel);
        ASSERT_NE(record, capture.decoded.calls.end()) << "channel " << call.channel;
        SCOPED_TRACE("channel " + std::to_string(call.channel));
        const int bSignal =
            call.congestion ? variant.signalFor(GroupB::Congestion).value() : call.bSignal;
        EXPECT_EQ(record->direction, call.direction);
        EXPECT_EQ(record->dialledNumber,
                  call.congestion ? call.dialledNumber.substr(0, 1) : call.dialledNumber);
        EXPECT_EQ(record->callingNumber,
                  call.callingNumberRestricted || call.congestion ? "" : call.callingNumber);
        EXPECT_EQ(record->callingNumberRestricted, call.callingNumberRestricted);
        EXPECT_EQ(record->category, call.congestion ? std::nullopt : std::optional(call.category));
        EXPECT_EQ(record->bSignal, bSignal);
        EXPECT_EQ(record->answer.has_value(),
                  call.answered && !call.congestion && isFree(variant.meaningB(bSignal)));

        // The window hears the B signal by its meaning.
        std::vector<int> statuses;
        for (const Event &event : eventsOf(capture.decoded.events, EventKind::LoggerStatus)) {
            if (event.channel == call.channel && event.value < status::ClearBack)
                statuses.push_back(event.value);
        }
        EXPECT_EQ(statuses, std::vector<int>{static_cast<int>(variant.meaningB(bSignal))});
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, VariantRoundTripTest,
                         ::testing::Combine(::testing::ValuesIn(kVariants),
                                            ::testing::ValuesIn(kRegisters)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param)->name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// Chinese line codes are not Brazil's: a capture read as the wrong variant
// gives no call, and says why.
TEST(VariantRoundTrip, ChineseLineCodesReadAsBrazilsAreInvalid)
{
    CapturePlan plan;
    plan.variant = &kChina;
    plan.calls = callsOf(kChina);
    ScratchFolder folder;
    const auto capture = writeAndDecode(plan, folder);
    EXPECT_TRUE(capture.decoded.calls.empty());
    const auto errors = eventsOf(capture.decoded.events, EventKind::Error);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].value, error::InvalidLineSignal);
}

} // namespace
} // namespace e1::test
