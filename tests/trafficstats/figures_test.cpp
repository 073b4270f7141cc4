// SPDX-License-Identifier: Apache-2.0
#include "trafficstats/figures.h"

#include "calls.h"
#include "casenames.h"

#include "callrecord/utctime.h"
#include "e1/signalling/r2variants.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using testcalls::call;
using testcalls::utc;
using traffic::Outcome;
using traffic::PeriodLength;

// What a person counts for one period.
struct Counted
{
    // UTC with milliseconds, as formatUtc writes it, since the two are compared as text.
    const char *start;
    // Calls that began in the period. One carried over from the period before adds to the erlangs
    // and the peak but not here.
    std::int64_t seizures;
    std::int64_t answered;
    // Answered calls over seizures; empty, not zero, when nothing was seized.
    std::optional<double> asr;
    // Share of seizures that reached the called line: answered, busy and unanswered ones count,
    // congestion and abandoned ones do not. In the first fixture that is 2 + 1 + 1 of 6.
    std::optional<double> ner;
    // Mean talk of the answered calls in seconds; empty when none was answered, even if there were
    // seizures.
    std::optional<double> acd;
    // Seconds held within the period over the period's true length, so a day of 23 hours divides
    // by 23 × 3600.
    double erlangs;
    // Most calls held at the same moment, those carried over from an earlier period included.
    int peak;
    const char *busyHour; // nullptr: none
    // Not looked at when busyHour is nullptr.
    double busyHourErlangs;
};

// The calls of one trunk, the range and zone that cut its time into periods, and the figures a
// person expects for each of those periods.
struct Fixture
{
    const char *name;
    const char *zone;
    std::vector<calls::CallRecord> calls;
    // With the line below, a range in UTC whose end is excluded; local midnights are therefore
    // written here as their UTC instants.
    const char *from;
    const char *to;
    PeriodLength length;
    // One entry for each period of the range, in order of time, the periods without calls
    // included.
    std::vector<Counted> periods;
};

void PrintTo(const Fixture &c, std::ostream *out)
{
    *out << c.name;
}

class HandCounted : public ::testing::TestWithParam<Fixture>
{
};

// Compares two figures that may be absent: both must be present or both absent, and present ones
// may differ by 1e-4. The label says which figure failed, as the failing line is the same for all
// of them.
void expectNear(const std::optional<double> &actual, const std::optional<double> &expected,
                const char *what)
{
    // Must stop here on a mismatch, or the dereference below could read an empty optional. It
    // leaves only this helper, so the caller still checks its other figures.
    ASSERT_EQ(actual.has_value(), expected.has_value()) << what;
    if (expected) {
        EXPECT_NEAR(*actual, *expected, 1e-4) << what;
    }
}

// Takes the whole path from call records to figures: the calls are added to a trunk, its peaks
// settled, its quarter hours paired with a variant, and the range cut into local periods.
TEST_P(HandCounted, FiguresAreThoseCountedByHand)
{
    const Fixture &f = GetParam();
    traffic::TrunkTraffic trunk;
    for (const calls::CallRecord &c : f.calls)
        trunk.add(c);
    // Has to come before the quarter hours are taken below, because it is what puts the peaks into
    // them.
    trunk.settlePeaks();
    // The quarter hours count signals by number; the variant paired with them here gives those
    // numbers their meaning, such as B-2 for busy.
    const traffic::VariantSlots quarterHours{
        &e1::kBrazil, {trunk.quarterHours.begin(), trunk.quarterHours.end()}};
    const auto zone = traffic::Zone::named(f.zone);
    // An unknown zone name gives an empty result, which the next statement would dereference.
    ASSERT_TRUE(zone);
    const auto figures = traffic::figuresOf(
        {&quarterHours}, traffic::periodsOf(utc(f.from), utc(f.to), f.length, *zone), 30);
    // Ends the test on a wrong count, since the loop indexes the expected periods by the position
    // of the actual ones.
    ASSERT_EQ(figures.size(), f.periods.size());
    for (std::size_t i = 0; i < figures.size(); ++i) {
        // Adds the period's start to each failure below, which would otherwise not tell which
        // period of the fixture was wrong.
        SCOPED_TRACE(f.periods[i].start);
        const traffic::Figures &got = figures[i];
        const Counted &want = f.periods[i];
        EXPECT_EQ(calls::formatUtc(got.period.start), want.start);
        EXPECT_EQ(got.seizures, want.seizures);
        EXPECT_EQ(got.answered(), want.answered);
        expectNear(got.asr(), want.asr, "asr");
        expectNear(got.ner(), want.ner, "ner");
        expectNear(got.acd(), want.acd, "acd");
        EXPECT_NEAR(got.erlangs(), want.erlangs, 1e-6);
        EXPECT_EQ(got.peak, want.peak);
        // Stops before a missing busy hour is dereferenced. It also demands that periods too short
        // to hold an hour, the quarter hours here, have none.
        ASSERT_EQ(got.busyHour.has_value(), want.busyHour != nullptr);
        if (want.busyHour) {
            EXPECT_EQ(calls::formatUtc(got.busyHour->start), want.busyHour);
            EXPECT_NEAR(got.busyHour->erlangs, want.busyHourErlangs, 1e-6);
        }
    }
}

// A call counts as seized, answered and talked in the period where it began, while its hold is
// divided: the one at 10:59 gives 60 s to the first hour and 81 s to the next, which so has
// traffic but no ratios. A busy hour must lie inside its period: the Lisbon call's 600 s before
// midnight fall in 22:00Z to 23:00Z, the last hour that fits. From 08:15 an hour's call fills four
// quarter hours, 1 erlang; from 08:00 it would give 0.75. With no calls, the first hour stands as
// busy hour with zero erlangs.
INSTANTIATE_TEST_SUITE_P(
    Table, HandCounted,
    ::testing::Values(
        // Answered 120 s of 132 held; busy 8; abandoned 4; no answer 30;
        // congestion 2; answered at 10:59 for 120 s of 141 held, 60 of
        // them before 11:00. Nothing overlaps.
        Fixture{"an hour of outcomes and a call over its end",
                "UTC",
                {call("2026-03-02T10:00:00Z", 132, 1, 10, 120), call("2026-03-02T10:05:00Z", 8, 2),
                 call("2026-03-02T10:10:00Z", 4), call("2026-03-02T10:20:00Z", 30, 1),
                 call("2026-03-02T10:30:00Z", 2, 4), call("2026-03-02T10:59:00Z", 141, 1, 20, 120)},
                "2026-03-02T10:00:00Z",
                "2026-03-02T12:00:00Z",
                PeriodLength::Hour,
                {{"2026-03-02T10:00:00.000Z", 6, 2, 2.0 / 6, 4.0 / 6, 120.0, 236.0 / 3600, 1,
                  "2026-03-02T10:00:00.000Z", 236.0 / 3600},
                 {"2026-03-02T11:00:00.000Z", 0, 0, std::nullopt, std::nullopt, std::nullopt,
                  81.0 / 3600, 1, "2026-03-02T11:00:00.000Z", 81.0 / 3600}}},
        // 09:00–09:10, 09:05–09:06 and 09:05:30–09:20 overlap three at
        // once; 09:30–09:31 ends as 09:31–09:32 begins, one at a time.
        Fixture{"calls at once",
                "UTC",
                {call("2026-03-02T09:00:00Z", 600, 2), call("2026-03-02T09:05:00Z", 60, 2),
                 call("2026-03-02T09:05:30Z", 870, 2), call("2026-03-02T09:30:00Z", 60, 2),
                 call("2026-03-02T09:31:00Z", 60, 2)},
                "2026-03-02T09:00:00Z",
                "2026-03-02T09:45:00Z",
                PeriodLength::QuarterHour,
                {{"2026-03-02T09:00:00.000Z", 3, 0, 0.0, 1.0, std::nullopt,
                  (600 + 60 + 570) / 900.0, 3, nullptr, 0},
                 {"2026-03-02T09:15:00.000Z", 0, 0, std::nullopt, std::nullopt, std::nullopt,
                  300 / 900.0, 1, nullptr, 0},
                 {"2026-03-02T09:30:00.000Z", 2, 0, 0.0, 1.0, std::nullopt, 120 / 900.0, 1, nullptr,
                  0}}},
        // Lisbon in summer is UTC+1: 22:50Z is 23:50 local, and the call is
        // held 10 minutes on the 14th and 20 on the 15th.
        Fixture{"a call over Lisbon's midnight",
                "Europe/Lisbon",
                {call("2026-07-14T22:50:00Z", 1800, 1, 30, 1700)},
                "2026-07-13T23:00:00Z",
                "2026-07-15T23:00:00Z",
                PeriodLength::Day,
                {{"2026-07-13T23:00:00.000Z", 1, 1, 1.0, 1.0, 1700.0, 600.0 / 86400, 1,
                  "2026-07-14T22:00:00.000Z", 600.0 / 3600},
                 {"2026-07-14T23:00:00.000Z", 0, 0, std::nullopt, std::nullopt, std::nullopt,
                  1200.0 / 86400, 1, "2026-07-14T23:00:00.000Z", 1200.0 / 3600}}},
        // São Paulo's clocks went from 00:00 to 01:00 on 4 November 2018: a
        // call from 23:30 (−03) to 01:30 (−02) is half an hour on each day,
        // and the 4th has 23 hours.
        Fixture{"a call as Sao Paulo's clocks went forward",
                "America/Sao_Paulo",
                {call("2018-11-04T02:30:00Z", 3600, 1, 10, 3500)},
                "2018-11-03T03:00:00Z",
                "2018-11-05T02:00:00Z",
                PeriodLength::Day,
                {{"2018-11-03T03:00:00.000Z", 1, 1, 1.0, 1.0, 3500.0, 1800.0 / 86400, 1,
                  "2018-11-04T02:00:00.000Z", 1800.0 / 3600},
                 {"2018-11-04T03:00:00.000Z", 0, 0, std::nullopt, std::nullopt, std::nullopt,
                  1800.0 / (23 * 3600), 1, "2018-11-04T03:00:00.000Z", 1800.0 / 3600}}},
        // A day in UTC: an hour's call from 08:15 is the busy hour, not the
        // half hour at 14:00.
        Fixture{"the busy hour begins on a quarter hour",
                "UTC",
                {call("2026-03-02T08:15:00Z", 3600, 1, 5, 3590),
                 call("2026-03-02T14:00:00Z", 1800, 1, 5, 1790)},
                "2026-03-02T00:00:00Z",
                "2026-03-03T00:00:00Z",
                PeriodLength::Day,
                {{"2026-03-02T00:00:00.000Z", 2, 2, 1.0, 1.0, 2690.0, 5400.0 / 86400, 1,
                  "2026-03-02T08:15:00.000Z", 1.0}}},
        Fixture{"a trunk with no calls",
                "UTC",
                {},
                "2026-03-02T00:00:00Z",
                "2026-03-03T00:00:00Z",
                PeriodLength::Day,
                {{"2026-03-02T00:00:00.000Z", 0, 0, std::nullopt, std::nullopt, std::nullopt, 0, 0,
                  "2026-03-02T00:00:00.000Z", 0}}}),
    byName);

// Sizing goes by the busy hour and not by the period's mean. The call fills 08:15 to 09:15, 1
// erlang, which needs 5 channels at 1 % and 6 at 0.1 %; the day's mean, 3600 / 86400 or about
// 0.042 erlangs, would need just 2.
TEST(Sizing, TellsTheBusyHoursBlockingAndTheChannelsThatWouldDo)
{
    traffic::TrunkTraffic trunk;
    trunk.add(call("2026-03-02T08:15:00Z", 3600, 1, 5, 3590));
    trunk.settlePeaks();
    const traffic::VariantSlots quarterHours{
        &e1::kBrazil, {trunk.quarterHours.begin(), trunk.quarterHours.end()}};
    const auto figures = traffic::figuresOf(
        {&quarterHours},
        traffic::periodsOf(utc("2026-03-02T00:00:00Z"), utc("2026-03-03T00:00:00Z"),
                           PeriodLength::Day, *traffic::Zone::named("UTC")),
        30);
    ASSERT_EQ(figures.size(), 1u);
    // One erlang on 30 channels blocks a share of about 1e-33, zero for this tolerance.
    EXPECT_NEAR(*figures[0].blocking(), 0.0, 1e-12);
    EXPECT_EQ(figures[0].channelsForBlocking(0.01), 5);
    EXPECT_EQ(figures[0].channelsForBlocking(0.001), 6);
}

// Figures made empty have no busy hour, and without one both answers are absent instead of being
// zero, which would read as a trunk that blocks nothing.
TEST(Sizing, NeedsAnHour)
{
    traffic::Figures quarter;
    EXPECT_FALSE(quarter.blocking());
    EXPECT_FALSE(quarter.channelsForBlocking(0.01));
}

// The calls overlap from 10:00:30 to 10:01:00, but each trunk knows only its own peak of 1. Those
// peaks cannot tell whether the sum's is 1 or 2, so the final argument, false, asks for none.
TEST(Sums, AddTrunksAndGiveNoPeak)
{
    traffic::TrunkTraffic first;
    traffic::TrunkTraffic second;
    first.add(call("2026-03-02T10:00:00Z", 60, 2));
    second.add(call("2026-03-02T10:00:30Z", 60, 4));
    first.settlePeaks();
    second.settlePeaks();
    const traffic::VariantSlots a{&e1::kBrazil,
                                  {first.quarterHours.begin(), first.quarterHours.end()}};
    const traffic::VariantSlots b{&e1::kBrazil,
                                  {second.quarterHours.begin(), second.quarterHours.end()}};
    const auto figures = traffic::figuresOf(
        {&a, &b},
        traffic::periodsOf(utc("2026-03-02T10:00:00Z"), utc("2026-03-02T11:00:00Z"),
                           PeriodLength::Hour, *traffic::Zone::named("UTC")),
        60, false);
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_EQ(figures[0].seizures, 2);
    EXPECT_EQ(figures[0].outcomes[Outcome::Busy], 1);
    EXPECT_EQ(figures[0].outcomes[Outcome::Congestion], 1);
    // Two calls of 60 s each in one hour.
    EXPECT_NEAR(figures[0].erlangs(), 120.0 / 3600, 1e-9);
    // The number of channels is the one handed to figuresOf, so whoever sums trunks must add up
    // their channels first.
    EXPECT_EQ(figures[0].channels, 60);
    EXPECT_FALSE(figures[0].peak);
}

// Quarter hours of different variants are each read in their own, then
// added: B-5 is a free line that rang unanswered in Brazil's, an
// unallocated number in China's; B-3 busy in the ITU's, a changed number
// in Brazil's. Their hours held add up in the busy hour.
TEST(Sums, ReadEachVariantsQuarterHoursInItsOwn)
{
    // Puts one call on a trunk of its own and pairs its quarter hours with a variant. The variant
    // is kept by address, so it must outlive the result.
    const auto slotsOf = [](const e1::R2Variant &variant, const calls::CallRecord &call) {
        traffic::TrunkTraffic trunk;
        trunk.add(call);
        trunk.settlePeaks();
        return traffic::VariantSlots{&variant,
                                     {trunk.quarterHours.begin(), trunk.quarterHours.end()}};
    };
    const traffic::VariantSlots brazil =
        slotsOf(e1::kBrazil, call("2026-03-02T10:00:00Z", 1800, 5));
    const traffic::VariantSlots china = slotsOf(e1::kChina, call("2026-03-02T10:00:00Z", 1800, 5));
    // Starts half an hour after the other two, so the three holds fill different quarter hours of
    // the same hour.
    const traffic::VariantSlots itu = slotsOf(e1::kItu, call("2026-03-02T10:30:00Z", 1800, 3));
    const auto figures = traffic::figuresOf(
        {&brazil, &china, &itu},
        traffic::periodsOf(utc("2026-03-02T10:00:00Z"), utc("2026-03-02T11:00:00Z"),
                           PeriodLength::Hour, *traffic::Zone::named("UTC")),
        90, false);
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_EQ(figures[0].seizures, 3);
    EXPECT_EQ(figures[0].outcomes[Outcome::NoAnswer], 1);
    EXPECT_EQ(figures[0].outcomes[Outcome::Unallocated], 1);
    EXPECT_EQ(figures[0].outcomes[Outcome::Busy], 1);
    // Shows that no variant leaked into another: the ITU's B-3 read as Brazil's would have been
    // counted here.
    EXPECT_EQ(figures[0].outcomes[Outcome::OtherB], 0);
    ASSERT_TRUE(figures[0].busyHour);
    // Three holds of 1800 s make 5400 s in the hour, 1.5 erlangs.
    EXPECT_NEAR(figures[0].busyHour->erlangs, 1.5, 1e-9);
}

} // namespace
