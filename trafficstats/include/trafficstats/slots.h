// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callrecord/callrecord.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>

namespace traffic {

using calls::Time;

// Traffic is kept per trunk and quarter hour of UTC: the hours and days of
// every time zone begin on one, as zones differ from UTC by whole quarter
// hours.
inline constexpr Time kSlotLength = calls::seconds(15 * 60);
inline constexpr int kSlotSeconds = 15 * 60;
// A quarter hour as the count of them since the epoch.
using Slot = std::int64_t;

constexpr Slot slotOf(Time time)
{
    return time >= 0 ? time / kSlotLength : (time + 1) / kSlotLength - 1;
}
constexpr Time slotStart(Slot slot)
{
    return slot * kSlotLength;
}

// A call holds its channel for at most this long in the figures: a record
// whose end lies cannot fill years of quarter hours.
inline constexpr Time kLongestHold = calls::seconds(24 * 60 * 60);
// An answered call of a collect-call category that ends this soon after
// its answer was refused: the called side's double answer (answer,
// clear-back, answer again), after which the network releases the call.
// The store keeps no trace of the double answer itself.
inline constexpr Time kRefusalTalk = calls::seconds(3);

// The signals beyond the groups' 15 are kept as one, "outside the group".
inline constexpr int kSignals = 16;

// What the calls of one quarter hour of one trunk left, counted before any
// R2 variant reads their signals: the calls seized in it by how they ended,
// and how long calls held channels during it. Counters add up; the peak is
// the profile's, kept beside it (SlotProfile).
struct SlotTraffic
{
    // The counters' places in `counts`.
    enum Counter : std::size_t {
        Seizures,
        // Answered, and talked longer than kRefusalTalk: counted and their
        // conversation in milliseconds.
        Answered,
        AnsweredTalk,
        // Answered, cleared within kRefusalTalk, by the call's category
        // (group II, 1–15; 0 none or outside): a collect call's are refusals.
        Brief,
        BriefTalk = Brief + kSignals,
        // Not answered, by their B signal (1–15; 0 none, the register phase
        // never ended; kSignals outside the group).
        Unanswered = BriefTalk + kSignals,
        // Milliseconds of channels held during the quarter hour, by calls
        // seized in it or before.
        HeldTime = Unanswered + kSignals + 1,
        Counters,
    };
    std::array<std::int64_t, Counters> counts{};
    // The most calls held at once, sampled at each whole second.
    int peak = 0;

    std::int64_t operator[](std::size_t counter) const { return counts[counter]; }
    // Adds the other's counters; the peak is the greater.
    void add(const SlotTraffic &other);
    bool empty() const;
    bool operator==(const SlotTraffic &) const = default;
};

// How many calls held the trunk at each second of a quarter hour; a call
// counts at the whole seconds from its seizure to the end of its hold.
class SlotProfile
{
public:
    // Counts `calls` more calls at seconds [from, to) of the quarter hour.
    void hold(int from, int to, int calls = 1);
    void add(const SlotProfile &other);
    int peak() const;
    int at(int second) const { return held_[static_cast<std::size_t>(second)]; }
    bool operator==(const SlotProfile &) const = default;

private:
    std::array<std::uint16_t, kSlotSeconds> held_{};
};

// One trunk's traffic, by quarter hour: what calls add, before it is
// merged with what a store holds.
struct TrunkTraffic
{
    std::map<Slot, SlotTraffic> quarterHours;
    std::map<Slot, SlotProfile> profiles;

    // Counts the call: its seizure, outcome and conversation in the quarter
    // hour of its seizure, its hold in each it spans.
    void add(const calls::CallRecord &call);
    // Each quarter hour's peak from its profile, once every call is in.
    void settlePeaks();
};

// Where a call's hold ends: at its end (back to idle), else at the clear,
// the answer or the seizure, and at most kLongestHold after its seizure.
Time holdEnd(const calls::CallRecord &call);

} // namespace traffic
