// SPDX-License-Identifier: Apache-2.0
#include "trafficstats/slots.h"

#include <algorithm>
#include <limits>

namespace traffic {

namespace {

// A signal's place among the counters of its kind: 0 for none, kSignals for
// one outside its group's 1–15 (or 0 where there is no such place).
std::size_t signalPlace(const std::optional<int> &signal, std::size_t outside)
{
    if (!signal)
        return 0;
    return *signal >= 1 && *signal < kSignals ? static_cast<std::size_t>(*signal) : outside;
}

// The first whole second at or after `time`, in seconds since the epoch.
std::int64_t secondAtOrAfter(Time time)
{
    // Division drops the fraction towards zero: 2.5 seconds give 2, raised to 3, while -2.5 gives
    // -2, which is already the later second.
    const std::int64_t whole = time / calls::kMicrosPerSecond;
    return whole * calls::kMicrosPerSecond >= time ? whole : whole + 1;
}

} // namespace

void SlotTraffic::add(const SlotTraffic &other)
{
    for (std::size_t i = 0; i < counts.size(); ++i)
        counts[i] += other.counts[i];
    peak = std::max(peak, other.peak);
}

bool SlotTraffic::empty() const
{
    return peak == 0 && std::ranges::all_of(counts, [](std::int64_t n) { return n == 0; });
}

void SlotProfile::hold(int from, int to, int calls)
{
    constexpr int most = std::numeric_limits<std::uint16_t>::max();
    // Seconds outside the quarter hour are ignored; TrunkTraffic::add passes a negative `from` for
    // a call seized in an earlier one.
    for (int second = std::max(from, 0); second < std::min(to, kSlotSeconds); ++second) {
        auto &held = held_[static_cast<std::size_t>(second)];
        // Stops at 65535 instead of wrapping round to a small count.
        held = static_cast<std::uint16_t>(std::min(held + calls, most));
    }
}

void SlotProfile::add(const SlotProfile &other)
{
    for (std::size_t i = 0; i < held_.size(); ++i)
        held_[i] = static_cast<std::uint16_t>(
            std::min<int>(held_[i] + other.held_[i], std::numeric_limits<std::uint16_t>::max()));
}

int SlotProfile::peak() const
{
    return *std::ranges::max_element(held_);
}

Time holdEnd(const calls::CallRecord &call)
{
    const Time last = call.end      ? *call.end
                      : call.clear  ? *call.clear
                      : call.answer ? *call.answer
                                    : call.seizure;
    // The lower bound gives a record that ends before its seizure a hold of zero, not a negative
    // one.
    return std::clamp(last, call.seizure, call.seizure + kLongestHold);
}

void TrunkTraffic::add(const calls::CallRecord &call)
{
    SlotTraffic &seized = quarterHours[slotOf(call.seizure)];
    ++seized.counts[SlotTraffic::Seizures];
    const std::int64_t talk = call.talkTime() / 1000;
    if (!call.answered()) {
        // A B signal outside the group has a place of its own, apart from having none; an outside
        // category below shares place 0 with none.
        ++seized.counts[SlotTraffic::Unanswered + signalPlace(call.bSignal, kSignals)];
    } else if (call.talkTime() <= kRefusalTalk) {
        const std::size_t category = signalPlace(call.category, 0);
        ++seized.counts[SlotTraffic::Brief + category];
        seized.counts[SlotTraffic::BriefTalk + category] += talk;
    } else {
        ++seized.counts[SlotTraffic::Answered];
        seized.counts[SlotTraffic::AnsweredTalk] += talk;
    }

    const Time end = holdEnd(call);
    // Both ends are rounded up, so a hold from 10.2 to 12.5 seconds counts at 11 and 12: from 11
    // up to, not including, 13.
    const std::int64_t firstSecond = secondAtOrAfter(call.seizure);
    const std::int64_t endSecond = secondAtOrAfter(end);
    for (Slot slot = slotOf(call.seizure); slot <= slotOf(end); ++slot) {
        const Time from = std::max(call.seizure, slotStart(slot));
        const Time to = std::min(end, slotStart(slot + 1));
        // A hold that ends exactly on a boundary does not reach into the next quarter hour;
        // stopping here avoids an empty entry for it.
        if (to <= from && slot != slotOf(call.seizure))
            break;
        quarterHours[slot].counts[SlotTraffic::HeldTime] += (to - from) / 1000;
        const std::int64_t slotSecond = slotStart(slot) / calls::kMicrosPerSecond;
        // A hold between two whole seconds counts at none. One seized in a quarter hour's last
        // fraction of a second first counts in the next, so this one gets no profile from it.
        if (firstSecond < endSecond && firstSecond < slotSecond + kSlotSeconds &&
            endSecond > slotSecond)
            profiles[slot].hold(
                static_cast<int>(firstSecond - slotSecond),
                static_cast<int>(std::min<std::int64_t>(endSecond - slotSecond, kSlotSeconds)));
    }
}

// Peaks cannot be added up call by call, as the holds may not overlap; they are read from the
// finished profiles. Calls added later need this run again.
void TrunkTraffic::settlePeaks()
{
    for (const auto &[slot, profile] : profiles)
        quarterHours[slot].peak = profile.peak();
}

} // namespace traffic
