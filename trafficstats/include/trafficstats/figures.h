// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "trafficstats/outcomes.h"
#include "trafficstats/slots.h"
#include "trafficstats/zone.h"

#include "e1/signalling/r2variant.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace traffic {

// An E1 trunk's channels.
inline constexpr int kTrunkChannels = 30;

enum class PeriodLength { QuarterHour, Hour, Day, Week };
// "15min", "hour", "day", "week".
const char *periodLengthName(PeriodLength length);
std::optional<PeriodLength> periodLengthNamed(std::string_view name);

struct Period
{
    Time start = 0;
    Time end = 0;
    bool operator==(const Period &) const = default;
};

// The periods of the zone's local time (weeks from Monday) from the one
// that holds `from` to the one that holds the last instant before `to`.
// Every start is on a quarter hour of UTC (a zone whose offset is not a
// whole number of quarter hours has its periods begin at the quarter hour
// before). More than kMostPeriods is refused with std::invalid_argument.
inline constexpr std::size_t kMostPeriods = 100'000;
std::vector<Period> periodsOf(Time from, Time to, PeriodLength length, const Zone &zone);

// A trunk's quarter hours in order, as a store or an archive reads them;
// those missing had no traffic.
using SlotSeries = std::vector<std::pair<Slot, SlotTraffic>>;

// Quarter hours of calls whose signals one R2 variant numbers: a trunk's
// calls of that variant. Counters of different variants are never added:
// each is read in its own, and the outcomes are added.
struct VariantSlots
{
    const e1::R2Variant *variant = nullptr;
    SlotSeries quarterHours;
};

// The 60 minutes (four quarter hours wholly inside the period) whose
// traffic is the greatest: of equals, the first on one of the period's
// hours, else the first.
struct BusyHour
{
    Time start = 0;
    double erlangs = 0;
};

// The figures of one trunk, or of several summed, over one period.
struct Figures
{
    Period period;
    int channels = kTrunkChannels;
    std::int64_t seizures = 0;
    OutcomeCounts outcomes;
    // Seconds the answered calls talked, and seconds channels were held
    // (from seizure to idle, register and ringing included).
    double conversation = 0;
    double held = 0;
    // Most calls at once; none for several trunks summed.
    std::optional<int> peak;
    // None for a period shorter than an hour.
    std::optional<BusyHour> busyHour;

    std::int64_t answered() const { return outcomes[Outcome::Answered]; }
    // Answer-seizure ratio and network effectiveness ratio (ITU-T E.411),
    // fractions; none without seizures.
    std::optional<double> asr() const;
    std::optional<double> ner() const;
    // Average conversation of the answered calls in seconds; none without.
    std::optional<double> acd() const;
    // The average traffic over the period.
    double erlangs() const;
    // Erlang B at the busy hour's traffic: the share of calls the channels
    // would block, and the channels that would block 1 % and 0.1 %.
    std::optional<double> blocking() const;
    std::optional<int> channelsForBlocking(double share) const;
};

// The figures of each period, of quarter hours each read in its variant and
// added up: one trunk's (its calls of each variant, whose quarter hours
// each keep the trunk's peak), or several trunks', whose peaks cannot be
// added and are then not given (`peaks` false). `channels` is the trunk's
// count (30), or the trunks'.
std::vector<Figures> figuresOf(const std::vector<const VariantSlots *> &series,
                               const std::vector<Period> &periods, int channels, bool peaks = true);

} // namespace traffic
