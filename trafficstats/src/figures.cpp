// SPDX-License-Identifier: Apache-2.0
#include "trafficstats/figures.h"

#include "trafficstats/erlang.h"

#include <algorithm>
#include <stdexcept>

namespace traffic {

namespace {

// Cuts a time range into periods on a zone's clock and sums the quarter hours of one or more
// series into each period's figures. periodsOf finds the first start and steps from one start to
// the next; figuresOf then walks periods and series side by side, reads each quarter hour through
// its series' variant and looks for the busy hour. Ratios, erlangs and blocking are worked out
// from those sums when asked for. The periods must be in increasing order, as the places kept in
// the series only move forward.
constexpr Time kHour = calls::seconds(60 * 60);
constexpr Time kDay = 24 * kHour;
constexpr int kSlotsPerHour = 4;

// Periods are summed from whole quarter hours, so a boundary inside one is moved back to its
// start.
Time onSlot(Time time)
{
    return slotStart(slotOf(time));
}

// The remainder of a negative time is negative, so it is first made positive: -1 with step 10 has
// remainder 9 and gives -10, not 0.
Time floorTo(Time time, Time step)
{
    return time >= 0 ? time - time % step : time - ((time % step) + step) % step;
}

Time weekStart(Time time, const Zone &zone)
{
    const Time day = zone.dayStart(time);
    // Days since Monday, from the local date's days since the epoch (a
    // Thursday).
    const Time local = day + zone.offsetAt(day) + kHour;
    const Time epochDay = floorTo(local, kDay) / kDay;
    // Day 0 gives 3, a Thursday. The second remainder serves dates before the epoch: day -4, a
    // Sunday, gives -1 and then 6.
    const Time sinceMonday = ((epochDay + 3) % 7 + 7) % 7;
    // Going back by days of 24 hours can miss midnight by a clock change; the 12 hours aim at the
    // middle of Monday, and dayStart finds its real start.
    return sinceMonday == 0 ? day : zone.dayStart(day - sinceMonday * kDay + 12 * kHour);
}

Time periodStart(PeriodLength length, Time time, const Zone &zone)
{
    switch (length) {
    case PeriodLength::QuarterHour:
        return onSlot(time);
    case PeriodLength::Hour: {
        // Hours are cut in local time, which matters for offsets with a half hour: at +5:30, 10:10
        // UTC is 15:40, cut to 15:00, which is 09:30 UTC.
        const Time offset = zone.offsetAt(time);
        return onSlot(floorTo(time + offset, kHour) - offset);
    }
    case PeriodLength::Day:
        return onSlot(zone.dayStart(time));
    case PeriodLength::Week:
        break;
    }
    return onSlot(weekStart(time, zone));
}

Time nextStart(PeriodLength length, Time start, const Zone &zone)
{
    switch (length) {
    case PeriodLength::QuarterHour:
        return start + kSlotLength;
    case PeriodLength::Hour:
        return start + kHour;
    case PeriodLength::Day:
        // The next day's start lies within 23 to 25 hours.
        return onSlot(zone.dayStart(start + 26 * kHour));
    case PeriodLength::Week:
        break;
    }
    // Half a day past the seventh day lies well inside the next Monday, even in a week with a
    // clock change.
    return onSlot(weekStart(start + 7 * kDay + 12 * kHour, zone));
}

// Slides a window of four quarter hours over the period and keeps the fullest. `held` has the
// seconds held in each quarter hour, the first of which is `first`.
std::optional<BusyHour> busyHourOf(const std::vector<double> &held, Slot first)
{
    // A period of one quarter hour has no busy hour, and so no blocking or channel count either.
    if (held.size() < kSlotsPerHour)
        return std::nullopt;
    double window = 0;
    for (std::size_t i = 0; i < kSlotsPerHour; ++i)
        window += held[i];
    // Of equals, the first that begins on one of the period's hours, else
    // the first.
    const auto onHour = [](std::size_t start) { return start % kSlotsPerHour == 0; };
    double best = window;
    std::size_t bestStart = 0;
    for (std::size_t i = kSlotsPerHour; i < held.size(); ++i) {
        // The window takes in the newest quarter hour and drops the one four before it.
        window += held[i] - held[i - kSlotsPerHour];
        const std::size_t start = i - kSlotsPerHour + 1;
        // Adding and subtracting leaves small rounding errors, so sums within 1e-9 count as equal.
        // An equal window wins only by beginning on an hour when the best so far does not.
        if (window > best + 1e-9 || (window > best - 1e-9 && !onHour(bestStart) && onHour(start))) {
            // An equal window may be lower by a rounding error; the maximum keeps the best from
            // sinking.
            best = std::max(best, window);
            bestStart = start;
        }
    }
    // Seconds held over the hour's 3600: four quarter hours of 900 seconds make 1 erlang.
    return BusyHour{slotStart(first + static_cast<Slot>(bestStart)),
                    best / calls::inSeconds(kHour)};
}

// Without a whole there is no ratio, which differs from a ratio of 0.
std::optional<double> ratio(std::int64_t part, std::int64_t whole)
{
    if (whole <= 0)
        return std::nullopt;
    return static_cast<double>(part) / static_cast<double>(whole);
}

} // namespace

const char *periodLengthName(PeriodLength length)
{
    switch (length) {
    case PeriodLength::QuarterHour:
        return "15min";
    case PeriodLength::Hour:
        return "hour";
    case PeriodLength::Day:
        return "day";
    case PeriodLength::Week:
        break;
    }
    return "week";
}

std::optional<PeriodLength> periodLengthNamed(std::string_view name)
{
    for (const PeriodLength length :
         {PeriodLength::QuarterHour, PeriodLength::Hour, PeriodLength::Day, PeriodLength::Week})
        if (name == periodLengthName(length))
            return length;
    return std::nullopt;
}

// The periods follow each other without gaps and cover the range: the first may begin before
// `from` and the last may end after `to`. An empty or reversed range has none.
std::vector<Period> periodsOf(Time from, Time to, PeriodLength length, const Zone &zone)
{
    std::vector<Period> periods;
    if (to <= from)
        return periods;
    Time start = periodStart(length, from, zone);
    while (start < to) {
        // Checked before adding, so exactly kMostPeriods are allowed and one more throws.
        if (periods.size() == kMostPeriods)
            throw std::invalid_argument("more than " + std::to_string(kMostPeriods) + " periods");
        // At least a quarter hour long, so the loop moves on whatever the zone's rules give.
        const Time end = std::max(nextStart(length, start, zone), start + kSlotLength);
        periods.push_back({start, end});
        start = end;
    }
    return periods;
}

std::optional<double> Figures::asr() const
{
    return ratio(answered(), seizures);
}

std::optional<double> Figures::ner() const
{
    std::int64_t effective = 0;
    for (const Outcome outcome : kOutcomes)
        if (networkEffective(outcome))
            effective += outcomes[outcome];
    return ratio(effective, seizures);
}

std::optional<double> Figures::acd() const
{
    if (answered() <= 0)
        return std::nullopt;
    return conversation / static_cast<double>(answered());
}

// The mean number of channels held, over the period's real length: a local day of 25 hours divides
// by 90000 seconds.
double Figures::erlangs() const
{
    return held / calls::inSeconds(period.end - period.start);
}

std::optional<double> Figures::blocking() const
{
    if (!busyHour)
        return std::nullopt;
    return erlangB(busyHour->erlangs, channels);
}

std::optional<int> Figures::channelsForBlocking(double share) const
{
    if (!busyHour)
        return std::nullopt;
    return channelsFor(busyHour->erlangs, share);
}

std::vector<Figures> figuresOf(const std::vector<const VariantSlots *> &series,
                               const std::vector<Period> &periods, int channels, bool peaks)
{
    std::vector<Figures> all;
    all.reserve(periods.size());
    // Where each series' next period begins.
    std::vector<SlotSeries::const_iterator> next;
    for (const VariantSlots *part : series)
        next.push_back(part->quarterHours.begin());
    for (const Period &period : periods) {
        const Slot first = slotOf(period.start);
        const Slot end = slotOf(period.end);
        Figures figures;
        figures.period = period;
        figures.channels = channels;
        // The peak is set to 0 here so that the maximum below has a value to read; without `peaks`
        // it stays unset.
        if (peaks)
            figures.peak = 0;
        std::vector<double> held(static_cast<std::size_t>(std::max<Slot>(end - first, 0)), 0.0);
        for (std::size_t i = 0; i < series.size(); ++i) {
            const SlotSeries &quarterHours = series[i]->quarterHours;
            auto &slot = next[i];
            // Searches from where the last period stopped, which also skips quarter hours that lie
            // between periods or before the first.
            slot = std::lower_bound(slot, quarterHours.end(), first,
                                    [](const auto &entry, Slot at) { return entry.first < at; });
            for (; slot != quarterHours.end() && slot->first < end; ++slot) {
                const SlotTraffic &traffic = slot->second;
                const SlotReading reading = readSlot(traffic, *series[i]->variant);
                figures.seizures += traffic[SlotTraffic::Seizures];
                figures.outcomes.add(reading.outcomes);
                figures.conversation += static_cast<double>(reading.answeredTalk) / 1000;
                const double slotHeld = static_cast<double>(traffic[SlotTraffic::HeldTime]) / 1000;
                figures.held += slotHeld;
                // All series add to the same places, so the busy hour is that of their traffic
                // together.
                held[static_cast<std::size_t>(slot->first - first)] += slotHeld;
                // With several series this is the greatest single peak, not the peak of their sum.
                if (peaks)
                    figures.peak = std::max(*figures.peak, traffic.peak);
            }
        }
        figures.busyHour = busyHourOf(held, first);
        all.push_back(figures);
    }
    return all;
}

} // namespace traffic
