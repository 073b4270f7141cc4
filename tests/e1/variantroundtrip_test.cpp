// SPDX-License-Identifier: Apache-2.0
#include "decodedcapture.h"

#include "e1/signalling/r2variants.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace e1::test {
namespace {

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

class VariantRoundTripTest : public ::testing::TestWithParam<const R2Variant *>
{
};

TEST_P(VariantRoundTripTest, DecodesTheCallsAsWritten)
{
    const R2Variant &variant = *GetParam();
    CapturePlan plan;
    plan.variant = &variant;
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

INSTANTIATE_TEST_SUITE_P(Variants, VariantRoundTripTest, ::testing::ValuesIn(kVariants),
                         [](const auto &info) { return std::string(info.param->name); });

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
