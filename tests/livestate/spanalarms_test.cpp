// SPDX-License-Identifier: Apache-2.0
#include "livestate/trunk.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using livestate::AlarmInterval;
using livestate::AlarmKind;
using livestate::ErrorCounts;

// Drives a Trunk with alarms, CRC errors and ticks at chosen times, and checks the alarm
// intervals, last-minute counts and quarters of error counts that come out. Nothing here waits:
// time moves only by the times passed in, so a test must tick past a moment to see what it
// settles. Intervals and quarters arrive through the callbacks given to the trunk, while current
// alarms and counts are read from its spans.
constexpr calls::Time kStart = calls::seconds(1'800'000'000 - 1'800'000'000 % 900);

struct Reported
{
    std::vector<AlarmInterval> intervals;
    std::vector<ErrorCounts> quarters;
};

// The callbacks keep a reference to the Reported, so it must outlive the trunk. The tests declare
// it first for that reason.
livestate::TrunkReports reportsInto(Reported &reported)
{
    return {[&](const AlarmInterval &interval) { reported.intervals.push_back(interval); },
            [&](const ErrorCounts &counts) { reported.quarters.push_back(counts); }};
}

TEST(SpanAlarms, AreIntervalsOpenedAndClosed)
{
    Reported reported;
    livestate::Trunk trunk(3, "Placa 3", reportsInto(reported));
    trunk.alarm(kStart, 2, 16, true);
    trunk.alarm(kStart + 10, 2, 16, true); // told twice: one interval
    trunk.alarm(kStart + calls::seconds(5), 2, 4, true);
    trunk.alarm(kStart + calls::seconds(70), 2, 16, false);
    // Loss of signal opened, alarm indication opened, loss of signal closed. The repeated alarm
    // adds no report.
    ASSERT_EQ(reported.intervals.size(), 3u);
    EXPECT_EQ(reported.intervals[0].kind, AlarmKind::LossOfSignal);
    EXPECT_EQ(reported.intervals[0].trunk, 3);
    EXPECT_EQ(reported.intervals[0].span, 2);
    EXPECT_FALSE(reported.intervals[0].end);
    EXPECT_EQ(reported.intervals[2].kind, AlarmKind::LossOfSignal);
    // The start stays that of the first telling, not of the repeat.
    EXPECT_EQ(reported.intervals[2].start, kStart);
    EXPECT_EQ(reported.intervals[2].end, kStart + calls::seconds(70));
    EXPECT_TRUE(trunk.span(2).alarms.has(AlarmKind::AlarmIndication));
    EXPECT_FALSE(trunk.span(2).alarms.has(AlarmKind::LossOfSignal));
    EXPECT_TRUE(trunk.span(1).alarms.empty());
    // The trunk keeps one entry per interval and fills in its end, whereas the callback is called
    // at the opening and again at the closing.
    ASSERT_EQ(trunk.intervals().size(), 2u);
    EXPECT_EQ(trunk.intervals().front().end, kStart + calls::seconds(70));
    EXPECT_FALSE(trunk.intervals().back().end);
}

TEST(SpanAlarms, AnAlarmEndedThatBeganUnheardEndsAnIntervalOfNoLength)
{
    Reported reported;
    livestate::Trunk trunk(1, "Placa 1", reportsInto(reported));
    // Nothing had told of this alarm's beginning, so its end reports no interval.
    trunk.alarm(kStart, 1, 2, false);
    EXPECT_TRUE(reported.intervals.empty());
}

TEST(SpanAlarms, CodesOfNoAlarmAreIgnored)
{
    Reported reported;
    livestate::Trunk trunk(1, "Placa 1", reportsInto(reported));
    // Codes are compared whole, not as bit masks: 3 is neither 1 nor 2, though it has the bits of
    // both, and -1 has every bit set.
    for (const int code : {0, 3, 32, 256, -1})
        trunk.alarm(kStart, 1, code, true);
    EXPECT_TRUE(reported.intervals.empty());
    EXPECT_TRUE(trunk.span(1).alarms.empty());
}

TEST(SpanAlarms, CountErrorsAndSlipsOfTheLastMinute)
{
    livestate::Trunk trunk(1, "Placa 1");
    trunk.tick(kStart);
    trunk.crcErrors(kStart + calls::milliseconds(100), 1, 7);
    trunk.alarm(kStart + calls::milliseconds(200), 1, 1, true);
    // Code 1 is a slip, an event rather than a state, so a second one counts although the first
    // was never told as ended.
    trunk.alarm(kStart + calls::seconds(30), 1, 1, true);
    EXPECT_EQ(trunk.span(1).crcLastMinute, 7);
    EXPECT_EQ(trunk.span(1).slipsLastMinute, 2);
    // At 61 seconds the errors and the slip of the first second are over a minute old, while the
    // slip at 30 seconds stays until a later tick.
    trunk.tick(kStart + calls::seconds(61));
    EXPECT_EQ(trunk.span(1).crcLastMinute, 0);
    EXPECT_EQ(trunk.span(1).slipsLastMinute, 1);
    trunk.tick(kStart + calls::seconds(95));
    EXPECT_EQ(trunk.span(1).slipsLastMinute, 0);
    EXPECT_EQ(trunk.span(2).crcLastMinute, 0);
}

TEST(SpanAlarms, MakeQuartersOfErrorCounts)
{
    Reported reported;
    livestate::Trunk trunk(1, "Placa 1", reportsInto(reported));
    trunk.tick(kStart);
    trunk.alarm(kStart + calls::seconds(100), 1, 16, true);
    trunk.alarm(kStart + calls::seconds(130), 1, 16, false);
    trunk.crcErrors(kStart + calls::seconds(200), 1, 3);
    // Eleven seconds into the next quarter no second of the first is in doubt any more, and each
    // of the two spans reports it.
    trunk.tick(kStart + livestate::kQuarter + calls::seconds(11));
    ASSERT_EQ(reported.quarters.size(), 2u);
    const ErrorCounts &first = reported.quarters[0];
    EXPECT_EQ(first.span, 1);
    EXPECT_EQ(first.quarter, kStart);
    EXPECT_EQ(first.unavailableSeconds, 30);
    // Only second 200, with its three CRC errors. The 30 seconds of lost signal are unavailable
    // and so not errored.
    EXPECT_EQ(first.erroredSeconds, 1);
    EXPECT_EQ(first.crcErrors, 3);
    EXPECT_EQ(reported.quarters[1].span, 2);
    EXPECT_EQ(reported.quarters[1].erroredSeconds, 0);

    trunk.finish(kStart + livestate::kQuarter + calls::seconds(20));
    // Finishing also reports the quarter just begun, for both spans: 2 + 2.
    EXPECT_EQ(reported.quarters.size(), 4u);
}

TEST(SpanAlarms, ALongAlarmIsUnavailableTime)
{
    livestate::Trunk trunk(1, "Placa 1");
    trunk.tick(kStart);
    trunk.alarm(kStart, 2, 128, true);
    // One tick accounts for all the seconds since the last one, and the ten that prove
    // unavailability count as well, hence 15.
    trunk.tick(kStart + calls::seconds(15));
    EXPECT_TRUE(trunk.span(2).seconds.unavailable());
    EXPECT_EQ(trunk.span(2).seconds.totals().unavailableSeconds, 15);
}

} // namespace
