// SPDX-License-Identifier: Apache-2.0
#include "trafficstats/figures.h"

#include "calls.h"
#include "casenames.h"

#include "callrecord/utctime.h"

#include <gtest/gtest.h>

namespace {

using testcalls::utc;
using traffic::PeriodLength;

// Checks how a range of UTC time is cut into quarter hours, hours, days and weeks that follow a
// zone's local clock. Each row names a zone and a range, and the test compares the number of
// periods and the outer boundaries with instants worked out in UTC. Further tests cover empty and
// overlong ranges, unknown zones and the names of the lengths.
struct Periods
{
    const char *name;
    const char *zone;
    // Need not fall on a boundary: the first period is the whole one that holds this instant, and
    // the last is likewise whole.
    const char *from;
    const char *to;
    PeriodLength length;
    std::size_t count;
    const char *firstStart;
    const char *firstEnd;
    const char *lastEnd;
};

void PrintTo(const Periods &c, std::ostream *out)
{
    *out << c.name;
}

class LocalPeriods : public ::testing::TestWithParam<Periods>
{
};

// Hours, days and weeks begin where the viewer's clock says, daylight
// saving time included: a day may have 23 or 25 hours.
TEST_P(LocalPeriods, BeginWhereTheZonesClocksSay)
{
    const Periods &p = GetParam();
    const auto zone = traffic::Zone::named(p.zone);
    // The zone is dereferenced in the next statement.
    ASSERT_TRUE(zone);
    const auto periods = traffic::periodsOf(utc(p.from), utc(p.to), p.length, *zone);
    // Must end the test on a mismatch, because front and back of an empty vector are undefined.
    ASSERT_EQ(periods.size(), p.count);
    EXPECT_EQ(calls::formatUtc(periods.front().start), p.firstStart);
    EXPECT_EQ(calls::formatUtc(periods.front().end), p.firstEnd);
    EXPECT_EQ(calls::formatUtc(periods.back().end), p.lastEnd);
    // Each period ends exactly where the next begins; a gap would lose traffic and an overlap
    // would count it twice.
    for (std::size_t i = 1; i < periods.size(); ++i)
        EXPECT_EQ(periods[i].start, periods[i - 1].end);
}

// From 10:07 to 10:31 the quarter hours widen to 10:00 and 10:45, three of them. Lisbon's 28
// October 2018 starts at 23:00Z in summer time and ends at 00:00Z in winter time, 25 hours. In
// Kolkata, 5:30 ahead of UTC, 00:00Z is 05:30, so its hour began at 23:30Z. The week of Wednesday
// 4 March begins on Monday the 2nd, and the range's end on the 17th still needs the week from the
// 16th to the 23rd.
INSTANTIATE_TEST_SUITE_P(
    Table, LocalPeriods,
    ::testing::Values(
        Periods{"quarter hours", "UTC", "2026-03-02T10:07:00Z", "2026-03-02T10:31:00Z",
                PeriodLength::QuarterHour, 3, "2026-03-02T10:00:00.000Z",
                "2026-03-02T10:15:00.000Z", "2026-03-02T10:45:00.000Z"},
        Periods{"hours in UTC", "UTC", "2026-03-02T10:00:00Z", "2026-03-02T12:00:00Z",
                PeriodLength::Hour, 2, "2026-03-02T10:00:00.000Z", "2026-03-02T11:00:00.000Z",
                "2026-03-02T12:00:00.000Z"},
        Periods{"Sao Paulo's days as its clocks went forward at midnight", "America/Sao_Paulo",
                "2018-11-03T03:00:00Z", "2018-11-06T02:00:00Z", PeriodLength::Day, 3,
                "2018-11-03T03:00:00.000Z", "2018-11-04T03:00:00.000Z", "2018-11-06T02:00:00.000Z"},
        Periods{"Sao Paulo's day of 23 hours", "America/Sao_Paulo", "2018-11-04T03:00:00Z",
                "2018-11-05T02:00:00Z", PeriodLength::Hour, 23, "2018-11-04T03:00:00.000Z",
                "2018-11-04T04:00:00.000Z", "2018-11-05T02:00:00.000Z"},
        Periods{"Lisbon's day of 25 hours", "Europe/Lisbon", "2018-10-27T23:00:00Z",
                "2018-10-29T00:00:00Z", PeriodLength::Day, 1, "2018-10-27T23:00:00.000Z",
                "2018-10-29T00:00:00.000Z", "2018-10-29T00:00:00.000Z"},
        Periods{"Lisbon's hours as its clocks went back", "Europe/Lisbon", "2018-10-27T23:00:00Z",
                "2018-10-29T00:00:00Z", PeriodLength::Hour, 25, "2018-10-27T23:00:00.000Z",
                "2018-10-28T00:00:00.000Z", "2018-10-29T00:00:00.000Z"},
        Periods{"weeks from Monday", "UTC", "2026-03-04T12:00:00Z", "2026-03-17T00:00:00Z",
                PeriodLength::Week, 3, "2026-03-02T00:00:00.000Z", "2026-03-09T00:00:00.000Z",
                "2026-03-23T00:00:00.000Z"},
        Periods{"Sao Paulo's weeks", "America/Sao_Paulo", "2026-03-04T12:00:00Z",
                "2026-03-05T00:00:00Z", PeriodLength::Week, 1, "2026-03-02T03:00:00.000Z",
                "2026-03-09T03:00:00.000Z", "2026-03-09T03:00:00.000Z"},
        Periods{"Kolkata's hours begin on the half hour of UTC", "Asia/Kolkata",
                "2026-03-02T00:00:00Z", "2026-03-02T01:00:00Z", PeriodLength::Hour, 2,
                "2026-03-01T23:30:00.000Z", "2026-03-02T00:30:00.000Z", "2026-03-02T01:30:00.000Z"},
        Periods{"a day in Kathmandu", "Asia/Kathmandu", "2026-03-02T00:00:00Z",
                "2026-03-02T01:00:00Z", PeriodLength::Day, 1, "2026-03-01T18:15:00.000Z",
                "2026-03-02T18:15:00.000Z", "2026-03-02T18:15:00.000Z"}),
    byName);

// Equal ends give nothing, although a longer range is widened to whole periods.
TEST(Periods, OfAnEmptyRangeAreNone)
{
    const auto zone = traffic::Zone::named("UTC");
    EXPECT_TRUE(traffic::periodsOf(utc("2026-03-02T10:00:00Z"), utc("2026-03-02T10:00:00Z"),
                                   PeriodLength::Hour, *zone)
                    .empty());
}

// These 26 years are 9497 days of 96 quarter hours, 911,712 periods. The call throws instead of
// returning a shortened list.
TEST(Periods, BeyondTheMostAreRefused)
{
    const auto zone = traffic::Zone::named("UTC");
    EXPECT_THROW(traffic::periodsOf(utc("2000-01-01T00:00:00Z"), utc("2026-01-01T00:00:00Z"),
                                    PeriodLength::QuarterHour, *zone),
                 std::invalid_argument);
}

// An unknown name yields an empty result, with no fallback to UTC, so callers have to check before
// they dereference.
TEST(Zone, UnknownNamesAreRefused)
{
    EXPECT_FALSE(traffic::Zone::named("Mars/Olympus_Mons"));
    EXPECT_FALSE(traffic::Zone::named(""));
    EXPECT_TRUE(traffic::Zone::named("Europe/Lisbon"));
}

TEST(PeriodLength, NamesAreTheOptionsWords)
{
    // Goes from length to name and back, so the two functions cannot drift apart.
    for (const PeriodLength length :
         {PeriodLength::QuarterHour, PeriodLength::Hour, PeriodLength::Day, PeriodLength::Week})
        EXPECT_EQ(traffic::periodLengthNamed(traffic::periodLengthName(length)), length);
    EXPECT_FALSE(traffic::periodLengthNamed("month"));
}

} // namespace
