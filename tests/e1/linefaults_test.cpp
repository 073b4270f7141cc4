// SPDX-License-Identifier: Apache-2.0
#include "decodedcapture.h"

#include "e1/writer/capturewriter.h"
#include "e1/writer/mftonesource.h"

#include <gtest/gtest.h>

namespace e1::test {
namespace {

constexpr std::int64_t kFramesPerMs = 8;

// A call on channel 9 whose register exchange stops after its first cycle.
TEST(SignallingFaults, ARegisterExchangeThatFallsSilentTimesOut)
{
    Timeline timeline;
    timeline.signal(9, Side::Pbx, 100 * kFramesPerMs, 0b0001);
    timeline.signal(9, Side::Network, 150 * kFramesPerMs, 0b1101);
    timeline.clip(9, Side::Pbx, 250 * kFramesPerMs, 400 * kFramesPerMs,
                  std::make_shared<MfToneSource>(true, 3));
    timeline.clip(9, Side::Network, 300 * kFramesPerMs, 450 * kFramesPerMs,
                  std::make_shared<MfToneSource>(false, 1));
    CapturePlan plan;
    plan.seconds = 2.5;
    ScratchFolder folder;
    writeTimeline(timeline, plan, folder / "capture.e1cap");
    DecoderOptions options;
    options.registerTimeout = 1'000'000;
    const auto decoded = decodeFile(folder / "capture.e1cap", options);

    const auto errors = eventsOf(decoded.events, EventKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].value, error::RegisterTimeout);
    EXPECT_EQ(errors[0].channel, 9);
    EXPECT_EQ(errors[0].side, Side::Pbx);
    ASSERT_EQ(decoded.calls.size(), 1u);
    EXPECT_EQ(decoded.calls[0].dialledNumber, "3");
    EXPECT_FALSE(decoded.calls[0].end);
}

TEST(SignallingFaults, ALineSignalOutsideTheTableIsAnError)
{
    Timeline timeline;
    timeline.signal(22, Side::Network, 100 * kFramesPerMs, 0b1111);
    timeline.signal(22, Side::Network, 300 * kFramesPerMs, 0b1001);
    CapturePlan plan;
    plan.seconds = 0.5;
    ScratchFolder folder;
    writeTimeline(timeline, plan, folder / "capture.e1cap");
    const auto decoded = decodeFile(folder / "capture.e1cap");

    const auto errors = eventsOf(decoded.events, EventKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].value, error::InvalidLineSignal);
    EXPECT_EQ(errors[0].channel, 22);
    EXPECT_NE(errors[0].text.find("1111"), std::string::npos);
    EXPECT_TRUE(decoded.calls.empty());
}

} // namespace
} // namespace e1::test
