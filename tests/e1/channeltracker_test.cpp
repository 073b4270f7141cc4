// SPDX-License-Identifier: Apache-2.0
#include "calls/channeltracker.h"
#include "decodedcapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace e1::test {
namespace {

constexpr int kChannel = 3;

// One channel's tracker fed line states by hand, as the CAS receiver
// reports them (each dated at its start), with no block of frames between
// them to end a hold, as when the capture lost those frames.
class ChannelTrackerTest : public ::testing::Test
{
protected:
    ChannelTrackerTest()
    {
        tracker_.lineChange(Side::Network, codes().idle, 0, true);
        tracker_.lineChange(Side::Pbx, codes().idle, 0, true);
        tracker_.lineChange(Side::Network, codes().seizure, calls::milliseconds(100), false);
        tracker_.lineChange(Side::Pbx, codes().seizureAcknowledged, calls::milliseconds(150),
                            false);
        tracker_.lineChange(Side::Pbx, codes().answer, calls::milliseconds(500), false);
    }

    static const LineCodes &codes() { return kArgentina.lineCodes; }
    void pbx(std::uint8_t abcd, int ms)
    {
        tracker_.lineChange(Side::Pbx, abcd, calls::milliseconds(ms), false);
    }
    void callerClears(int ms)
    {
        tracker_.lineChange(Side::Network, codes().idle, calls::milliseconds(ms), false);
        tracker_.lineChange(Side::Pbx, codes().idle, calls::milliseconds(ms + 200), false);
    }
    // The conversation's logger statuses (all but the answer), with their times.
    std::vector<std::pair<int, CaptureTime>> statuses() const
    {
        std::vector<std::pair<int, CaptureTime>> statuses;
        for (const Event &event : eventsOf(sink_.events, EventKind::LoggerStatus)) {
            if (event.value >= status::ClearBack && event.value != status::Answer)
                statuses.emplace_back(event.value, event.time);
        }
        return statuses;
    }

    static DecoderOptions argentina()
    {
        DecoderOptions options;
        options.variant = &kArgentina;
        return options;
    }

    DecoderOptions options_ = argentina();
    CollectingSink sink_;
    ListeningChannels listening_;
    RecentFramesBySide recent_;
    MfBlockJudges judges_;
    ChannelTracker tracker_{kChannel, options_, sink_, listening_, recent_, judges_};
};

// Argentina's timer is 400 ms: an answer that began 600 ms after the
// forced release is too late, however soon it is heard. The release ends
// the call at its time and the line is not heard again until it clears.
TEST_F(ChannelTrackerTest, AnAnswerTooLateLeavesTheForcedRelease)
{
    pbx(codes().forcedRelease, 1500);
    pbx(codes().answer, 2100);
    pbx(codes().forcedRelease, 2500);
    pbx(codes().answer, 2600);
    callerClears(3000);

    EXPECT_EQ(statuses(), (std::vector<std::pair<int, CaptureTime>>{
                              {status::ClearBack, calls::milliseconds(1500)},
                              {status::AnsweredCallEnded, calls::milliseconds(3000)}}));
    ASSERT_EQ(sink_.calls.size(), 1u);
    EXPECT_EQ(sink_.calls[0].meteringPulses, 0);
    EXPECT_EQ(sink_.calls[0].clear, calls::milliseconds(1500));
    EXPECT_EQ(sink_.calls[0].clearedBy, calls::Party::Called);
}

// A clear-back as late is the called party hanging up and answering again,
// each reported at its time, in time order with the line signals.
TEST_F(ChannelTrackerTest, AnAnswerTooLateAfterAClearBackIsAnAnswerAgain)
{
    pbx(codes().clearBack, 1500);
    pbx(codes().answer, 2100);
    callerClears(3000);

    EXPECT_EQ(statuses(), (std::vector<std::pair<int, CaptureTime>>{
                              {status::ClearBack, calls::milliseconds(1500)},
                              {status::ReAnswer, calls::milliseconds(2100)},
                              {status::AnsweredCallEnded, calls::milliseconds(3000)}}));
    CaptureTime last = 0;
    for (const Event &event : sink_.events) {
        EXPECT_GE(event.time, last);
        last = event.time;
    }
    ASSERT_EQ(sink_.calls.size(), 1u);
    EXPECT_EQ(sink_.calls[0].meteringPulses, 0);
    EXPECT_EQ(sink_.calls[0].clear, calls::milliseconds(3000));
    EXPECT_EQ(sink_.calls[0].clearedBy, calls::Party::Caller);
}

// Within the timer either is withdrawn: a metering pulse, and no status.
TEST_F(ChannelTrackerTest, AnAnswerInTimeMakesEitherAPulse)
{
    pbx(codes().forcedRelease, 1500);
    pbx(codes().answer, 1899);
    pbx(codes().clearBack, 2500);
    pbx(codes().answer, 2899);
    callerClears(3500);

    EXPECT_EQ(statuses(), (std::vector<std::pair<int, CaptureTime>>{
                              {status::AnsweredCallEnded, calls::milliseconds(3500)}}));
    ASSERT_EQ(sink_.calls.size(), 1u);
    EXPECT_EQ(sink_.calls[0].meteringPulses, 2);
    EXPECT_EQ(sink_.calls[0].clear, calls::milliseconds(3500));
}

} // namespace
} // namespace e1::test
