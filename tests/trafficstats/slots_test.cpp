// SPDX-License-Identifier: Apache-2.0
#include "trafficstats/slots.h"

#include "calls.h"

#include <gtest/gtest.h>

namespace {

using testcalls::call;
using testcalls::utc;
using traffic::SlotTraffic;

// Checks how calls are laid onto quarter hours of UTC: where a slot begins, how a hold is divided,
// when a hold ends, and how many calls are up at each second. Most tests add calls to a trunk and
// look into its quarter hours or its profiles; this helper reads the milliseconds held in one,
// giving 0 where the trunk has no such slot. Peaks are there only after settlePeaks.
std::int64_t heldIn(const traffic::TrunkTraffic &trunk, const char *slotStart)
{
    const auto found = trunk.quarterHours.find(traffic::slotOf(utc(slotStart)));
    return found == trunk.quarterHours.end() ? 0 : found->second[SlotTraffic::HeldTime];
}

TEST(Slots, AreQuarterHoursOfUtc)
{
    EXPECT_EQ(traffic::slotOf(0), 0);
    EXPECT_EQ(traffic::slotOf(traffic::kSlotLength - 1), 0);
    EXPECT_EQ(traffic::slotOf(traffic::kSlotLength), 1);
    // Slots are rounded down, not toward zero as C++ division does; otherwise slot 0 would be
    // twice as long.
    EXPECT_EQ(traffic::slotOf(-1), -1);
    EXPECT_EQ(traffic::slotStart(traffic::slotOf(utc("2026-03-02T10:29:59Z"))),
              utc("2026-03-02T10:15:00Z"));
}

// A call's hold is split between the quarter hours it spans; its seizure
// and outcome count in the first.
TEST(Slots, SplitACallsHoldBetweenTheQuarterHoursItSpans)
{
    traffic::TrunkTraffic trunk;
    // Held from 10:10 to 10:35: 300 s, 900 s and 300 s. The talk of 1480 s is not divided and
    // stays whole in the first slot.
    trunk.add(call("2026-03-02T10:10:00Z", 1500, 1, 10, 1480));
    EXPECT_EQ(heldIn(trunk, "2026-03-02T10:00:00Z"), 300'000);
    EXPECT_EQ(heldIn(trunk, "2026-03-02T10:15:00Z"), 900'000);
    EXPECT_EQ(heldIn(trunk, "2026-03-02T10:30:00Z"), 300'000);
    EXPECT_EQ(trunk.quarterHours.size(), 3u);
    const SlotTraffic &first = trunk.quarterHours.at(traffic::slotOf(utc("2026-03-02T10:10:00Z")));
    EXPECT_EQ(first[SlotTraffic::Seizures], 1);
    EXPECT_EQ(first[SlotTraffic::Answered], 1);
    EXPECT_EQ(first[SlotTraffic::AnsweredTalk], 1'480'000);
    EXPECT_EQ(
        trunk.quarterHours.at(traffic::slotOf(utc("2026-03-02T10:15:00Z")))[SlotTraffic::Seizures],
        0);
}

// The end is excluded: a hold from 10:10 to 10:15 makes no entry for 10:15.
TEST(Slots, EndingOnAQuarterHourLeavesTheNextAlone)
{
    traffic::TrunkTraffic trunk;
    trunk.add(call("2026-03-02T10:10:00Z", 300, 2));
    EXPECT_EQ(trunk.quarterHours.size(), 1u);
    EXPECT_EQ(trunk.profiles.size(), 1u);
}

// A record that says its call lasted a year holds a day's quarter hours.
TEST(Slots, HoldAChannelADayAtMost)
{
    traffic::TrunkTraffic trunk;
    trunk.add(call("2026-03-02T00:00:00Z", 365.0 * 86400, 1, 5, 365.0 * 86400 - 10));
    // 96 quarter hours are 24 hours; the last, from 23:45, is still held in full.
    EXPECT_EQ(trunk.quarterHours.size(), 96u);
    EXPECT_EQ(heldIn(trunk, "2026-03-02T23:45:00Z"), 900'000);
}

// Without its end, a call is held to its clear, else to its answer.
TEST(Slots, HoldACallWithoutItsEndToItsClear)
{
    calls::CallRecord open = call("2026-03-02T10:00:00Z", 0, 1, 10, 20);
    open.end.reset();
    // The answer came after 10 s and the talk took 20 s, so the clear is at 30 s.
    EXPECT_EQ(traffic::holdEnd(open), utc("2026-03-02T10:00:30Z"));
    open.clear.reset();
    EXPECT_EQ(traffic::holdEnd(open), utc("2026-03-02T10:00:10Z"));
    open.answer.reset();
    EXPECT_EQ(traffic::holdEnd(open), utc("2026-03-02T10:00:00Z"));
}

TEST(Slots, CountTheCallsHeldAtEachWholeSecond)
{
    traffic::TrunkTraffic trunk;
    // 10:00:00.500 to 10:00:02.500 holds at seconds 1 and 2.
    calls::CallRecord shortCall = call("2026-03-02T10:00:00Z", 2, 2);
    // Moves both ends by half a second, so the call still lasts 2 s.
    shortCall.seizure += calls::milliseconds(500);
    *shortCall.end += calls::milliseconds(500);
    trunk.add(shortCall);
    // Held from second 2 up to but not including second 3, so it overlaps the first call at second
    // 2 alone.
    trunk.add(call("2026-03-02T10:00:02Z", 1, 2));
    trunk.settlePeaks();
    const traffic::SlotProfile &profile = trunk.profiles.begin()->second;
    EXPECT_EQ(profile.at(0), 0);
    EXPECT_EQ(profile.at(1), 1);
    EXPECT_EQ(profile.at(2), 2);
    EXPECT_EQ(profile.at(3), 0);
    EXPECT_EQ(trunk.quarterHours.begin()->second.peak, 2);
}

// Counts are summed, 2 + 5 = 7, but of the peaks 3 and 1 the greater stays, since separate slots
// do not peak at the same moment.
TEST(Slots, AddUpAndKeepTheGreaterPeak)
{
    SlotTraffic a;
    a.counts[SlotTraffic::Seizures] = 2;
    a.peak = 3;
    SlotTraffic b;
    b.counts[SlotTraffic::Seizures] = 5;
    b.peak = 1;
    a.add(b);
    EXPECT_EQ(a[SlotTraffic::Seizures], 7);
    EXPECT_EQ(a.peak, 3);
    EXPECT_FALSE(a.empty());
    EXPECT_TRUE(SlotTraffic().empty());
}

} // namespace
