// SPDX-License-Identifier: Apache-2.0
#include "decodedcapture.h"

#include "e1/writer/capturewriter.h"
#include "e1/writer/mftonesource.h"

#include <gtest/gtest.h>

namespace e1::test {
namespace {

// Each test places line signals and tones by hand on a timeline, writes it to a capture file in a
// scratch folder, and decodes that file to compare the errors and calls with what was placed.
// Timeline positions count frames, so a time in milliseconds is multiplied by the eight frames of
// each millisecond: 100 ms is frame 800. The folder has to live until the last decode that reads
// the capture. Tests that need another timeout or signal table hand the decoder their own options.
constexpr std::int64_t kFramesPerMs = 8;

// A call on channel 9 whose register exchange stops after its first cycle.
TEST(SignallingFaults, ARegisterExchangeThatFallsSilentTimesOut)
{
    Timeline timeline;
    // The side that sends 0001 from idle becomes the forward side, so here the PBX places the call
    // and the network's 1101 acknowledges it.
    timeline.signal(9, Side::Pbx, 100 * kFramesPerMs, 0b0001);
    timeline.signal(9, Side::Network, 150 * kFramesPerMs, 0b1101);
    // The digit 3 begins at 250 ms and the other side's signal 1 at 300 ms; no further tone is
    // placed, which is the silence under test.
    timeline.clip(9, Side::Pbx, 250 * kFramesPerMs, 400 * kFramesPerMs,
                  std::make_shared<MfToneSource>(true, 3));
    timeline.clip(9, Side::Network, 300 * kFramesPerMs, 450 * kFramesPerMs,
                  std::make_shared<MfToneSource>(false, 1));
    CapturePlan plan;
    // Leaves more than a second after the tones, so the timeout below runs out before the capture
    // ends.
    plan.seconds = 2.5;
    ScratchFolder folder;
    writeTimeline(timeline, plan, folder / "capture.e1cap");
    DecoderOptions options;
    // In microseconds: one second.
    options.registerTimeout = 1'000'000;
    const auto decoded = decodeFile(folder / "capture.e1cap", options);

    const auto errors = eventsOf(decoded.events, EventKind::Error);
    // Stops the test here on another count, since the next lines index the first element.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].value, error::RegisterTimeout);
    EXPECT_EQ(errors[0].channel, 9);
    EXPECT_EQ(errors[0].side, Side::Pbx);
    ASSERT_EQ(decoded.calls.size(), 1u);
    // The digit heard before the timeout stays in the call's record.
    EXPECT_EQ(decoded.calls[0].dialledNumber, "3");
    // Neither side goes back to idle in this capture, so the timeout alone must not give the call
    // an end.
    EXPECT_FALSE(decoded.calls[0].end);
}

TEST(SignallingFaults, ALineSignalOutsideTheTableIsAnError)
{
    Timeline timeline;
    timeline.signal(22, Side::Network, 100 * kFramesPerMs, 0b1111);
    // 1001 is the idle code and in the table, so only the 1111 before it counts as an error.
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
    // The text has to show the offending bits, written as four binary digits.
    EXPECT_NE(errors[0].text.find("1111"), std::string::npos);
    EXPECT_TRUE(decoded.calls.empty());
}

// Codes outside the table keep coming from a trunk that uses them: each is
// reported once per channel, and none is read as a signal of the table.
TEST(SignallingFaults, EachUnknownCodeIsReportedOncePerChannel)
{
    Timeline timeline;
    std::int64_t at = 100;
    // One code each 100 ms: 1111 at 100 and 300, 0000 at 500, and idle at 200, 400 and 600. The
    // second 1111 is the repeat that must not be reported.
    for (const std::uint8_t abcd : {0b1111, 0b1001, 0b1111, 0b1001, 0b0000, 0b1001}) {
        timeline.signal(22, Side::Network, at * kFramesPerMs, abcd);
        at += 100;
    }
    // Falls between the first 1111 and the 0000 of channel 22, so it shows both that channels are
    // tracked apart and that errors come in time order.
    timeline.signal(5, Side::Pbx, 150 * kFramesPerMs, 0b1111);
    CapturePlan plan;
    plan.seconds = 1;
    ScratchFolder folder;
    writeTimeline(timeline, plan, folder / "capture.e1cap");
    const auto decoded = decodeFile(folder / "capture.e1cap");

    std::vector<std::string> reported;
    for (const Event &error : eventsOf(decoded.events, EventKind::Error)) {
        EXPECT_EQ(error.value, error::InvalidLineSignal);
        reported.push_back(std::to_string(error.channel) + " " + error.text);
    }
    EXPECT_EQ(reported,
              (std::vector<std::string>{"22 invalid line signal 1111", "5 invalid line signal 1111",
                                        "22 invalid line signal 0000"}));
    // Six changes on channel 22 and one on channel 5: unknown and repeated codes still appear as
    // line signal events, though not each as an error.
    EXPECT_EQ(eventsOf(decoded.events, EventKind::LineSignal).size(), 7u);
}

// A carrier that answers with 0000 instead of 0101: read with the variant's
// table the answer is an unknown code and the call stays unanswered; with
// the trunk's own code for the answer, the call is answered.
TEST(SignallingFaults, ATrunksOwnCodeForASignal)
{
    Timeline timeline;
    timeline.signal(9, Side::Pbx, 100 * kFramesPerMs, 0b0001);
    timeline.signal(9, Side::Network, 150 * kFramesPerMs, 0b1101);
    timeline.signal(9, Side::Network, 300 * kFramesPerMs, 0b0000);
    timeline.signal(9, Side::Pbx, 800 * kFramesPerMs, 0b1001);
    timeline.signal(9, Side::Network, 900 * kFramesPerMs, 0b1001);
    CapturePlan plan;
    plan.seconds = 1.2;
    ScratchFolder folder;
    writeTimeline(timeline, plan, folder / "capture.e1cap");

    // The same file is decoded twice, so any difference between the results comes from the
    // options.
    const auto asVariant = decodeFile(folder / "capture.e1cap");
    ASSERT_EQ(asVariant.calls.size(), 1u);
    EXPECT_FALSE(asVariant.calls[0].answered());
    EXPECT_EQ(eventsOf(asVariant.events, EventKind::Error).size(), 1u);

    R2Variant carrier = kBrazil;
    // Only the answer differs in this copy; the other codes stay as in the variant.
    carrier.lineCodes.answer = 0b0000;
    DecoderOptions options;
    // The options hold a pointer, so the variant must outlive the decoding.
    options.variant = &carrier;
    const auto asTrunk = decodeFile(folder / "capture.e1cap", options);
    ASSERT_EQ(asTrunk.calls.size(), 1u);
    EXPECT_TRUE(asTrunk.calls[0].answered());
    EXPECT_TRUE(eventsOf(asTrunk.events, EventKind::Error).empty());
}

} // namespace
} // namespace e1::test
