// SPDX-License-Identifier: Apache-2.0
#include "decodedcapture.h"

#include "e1/signalling/mfsignal.h"
#include "e1/signalling/r2variants.h"
#include "e1/writer/registerexchanges.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

namespace e1::test {
namespace {

// How fast a pair of digital registers runs its compelled cycles.
struct Pace
{
    const char *name;
    RegisterStyle style;
};

RegisterStyle pace(int stepMs, int stepMaxMs, int acknowledgementMs, int acknowledgementMaxMs,
                   int firstSignalMs, int firstSignalMaxMs)
{
    RegisterStyle style;
    style.stepMinMs = stepMs;
    style.stepMaxMs = stepMaxMs;
    style.acknowledgementMinMs = acknowledgementMs;
    style.acknowledgementMaxMs = acknowledgementMaxMs;
    style.firstSignalMinMs = firstSignalMs;
    style.firstSignalMaxMs = firstSignalMaxMs;
    return style;
}

const std::vector<Pace> kPaces = {
    // Signals and gaps of 30 to 40 ms, the seizure acknowledged within
    // 12 ms and the first signal sent within 5 ms of that.
    {"Fastest", pace(15, 20, 8, 12, 0, 5)},
    // Every signal and gap 30 ms, the first signal 3 ms after an
    // acknowledgement 10 ms after the seizure: the calls' offsets place the
    // cycles at every offset against the receivers' blocks.
    {"Even30ms", pace(15, 15, 10, 10, 3, 3)},
    // Signals of 34 ms, the first as the seizure is acknowledged, 2 ms after
    // it.
    {"Even34msAtOnce", pace(17, 17, 2, 2, 0, 0)},
};

// 133 calls, each with its register cycles one sample later than the one
// before, over the 30 channels: equal digits in a row in both numbers
// (equal requests in a row backward), both directions.
std::vector<CallPlan> callsAtEveryOffset(const R2Variant &variant)
{
    std::vector<CallPlan> calls;
    for (int offset = 0; offset < 133; ++offset) {
        CallPlan &call = calls.emplace_back();
        call.channel = offset % kChannels + 1;
        call.direction = offset % 2 ? calls::Direction::Outgoing : calls::Direction::Incoming;
        // Each round of channels starts 2.5 s after the one before.
        const int round = offset / kChannels;
        call.at = 0.1 + 2.5 * round + 0.01 * call.channel;
        call.callingNumber = "1155";
        call.dialledNumber = "3374";
        call.callingNumberFirst = variant.callingNumberAfterFirstDigit;
        call.bSignal = variant.signalFor(GroupB::FreeCharged).value();
        call.ringSeconds = 0.2;
        call.holdSeconds = 0.3;
        call.registerOffsetSamples = offset;
    }
    return calls;
}

// The MF signals as the decoder reports them: "3" for I-3.
std::string signalsText(const std::vector<int> &signals)
{
    std::string text;
    for (const int signal : signals)
        text += mfCharacter(signal);
    return text;
}

class FastRegistersTest : public ::testing::TestWithParam<std::tuple<const R2Variant *, Pace>>
{
};

TEST_P(FastRegistersTest, FindsEveryDigitAndInventsNone)
{
    const R2Variant &variant = *std::get<0>(GetParam());
    CapturePlan plan;
    plan.variant = &variant;
    plan.registers = std::get<1>(GetParam()).style;
    plan.calls = callsAtEveryOffset(variant);
    DecoderOptions options;
    options.variant = &variant;
    ScratchFolder folder;
    const auto capture = writeAndDecode(plan, folder, options);

    EXPECT_TRUE(eventsOf(capture.decoded.events, EventKind::Error).empty());
    ASSERT_EQ(capture.decoded.calls.size(), plan.calls.size());
    const auto digits = eventsOf(capture.decoded.events, EventKind::Digit);
    for (std::size_t i = 0; i < plan.calls.size(); ++i) {
        const CallPlan &call = plan.calls[i];
        const WrittenCall &written = capture.written[i];
        SCOPED_TRACE("offset " + std::to_string(call.registerOffsetSamples));
        const auto record = std::ranges::find_if(capture.decoded.calls, [&](const auto &each) {
            return each.channel == call.channel && each.seizure < written.end &&
                   each.end > written.seizure;
        });
        ASSERT_NE(record, capture.decoded.calls.end());
        EXPECT_EQ(record->dialledNumber, call.dialledNumber);
        EXPECT_EQ(record->callingNumber, call.callingNumber);
        EXPECT_EQ(record->category, call.category);
        EXPECT_EQ(record->bSignal, call.bSignal);

        // Every signal of both registers, in order, and no other.
        std::vector<int> forward;
        std::vector<int> backward;
        for (const RegisterExchange exchange : registerExchanges(call, variant)) {
            if (exchange.forward)
                forward.push_back(exchange.forward);
            backward.push_back(exchange.backward);
        }
        std::string heardForward;
        std::string heardBackward;
        for (const Event &digit : digits) {
            if (digit.channel != call.channel || digit.time < written.seizure ||
                digit.time > written.end)
                continue;
            (digit.side == forwardSide(call.direction) ? heardForward : heardBackward) +=
                static_cast<char>(digit.value);
        }
        EXPECT_EQ(heardForward, signalsText(forward));
        EXPECT_EQ(heardBackward, signalsText(backward));
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, FastRegistersTest,
                         ::testing::Combine(::testing::ValuesIn(kVariants),
                                            ::testing::ValuesIn(kPaces)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param)->name) + "_" +
                                    std::get<1>(info.param).name;
                         });

} // namespace
} // namespace e1::test
