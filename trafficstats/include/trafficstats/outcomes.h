// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "trafficstats/slots.h"

#include "e1/signalling/r2variant.h"

#include <array>
#include <cstdint>

namespace traffic {

// How a seizure ended, by what the trunk's R2 variant says its signals mean
// (its group B meanings and its collect-call category). Each seizure has
// exactly one.
enum class Outcome {
    Answered,
    Busy,           // B: the called line is busy
    Unallocated,    // B: no such number
    Congestion,     // A-4, or the variant's B congestion
    NoAnswer,       // B: the line was free and rang, and nobody answered
    Abandoned,      // cleared in the register phase, before any B signal
    CollectRefused, // a collect call refused by the called side
    OtherB,         // any other B signal (number changed, one without a meaning)
};
inline constexpr std::array kOutcomes = {
    Outcome::Answered, Outcome::Busy,      Outcome::Unallocated,    Outcome::Congestion,
    Outcome::NoAnswer, Outcome::Abandoned, Outcome::CollectRefused, Outcome::OtherB,
};

// Its name as a column of the CSV and a member of the JSON: "answered",
// "busy", "unallocated", "congestion", "no_answer", "abandoned",
// "collect_refused", "other_b".
const char *outcomeName(Outcome outcome);

// What ITU-T E.411 counts as the network's effective work: the call was
// answered, or the called party was reached and was busy, did not answer or
// refused it.
constexpr bool networkEffective(Outcome outcome)
{
    return outcome == Outcome::Answered || outcome == Outcome::Busy ||
           outcome == Outcome::NoAnswer || outcome == Outcome::CollectRefused;
}

struct OutcomeCounts
{
    std::array<std::int64_t, kOutcomes.size()> calls{};

    std::int64_t &operator[](Outcome outcome) { return calls[static_cast<std::size_t>(outcome)]; }
    std::int64_t operator[](Outcome outcome) const
    {
        return calls[static_cast<std::size_t>(outcome)];
    }
    void add(const OutcomeCounts &other);
};

// A quarter hour's seizures read in a variant: by outcome, and the
// milliseconds the answered ones talked.
struct SlotReading
{
    OutcomeCounts outcomes;
    std::int64_t answeredTalk = 0;
};
SlotReading readSlot(const SlotTraffic &traffic, const e1::R2Variant &variant);

} // namespace traffic
