// SPDX-License-Identifier: Apache-2.0
#include "trafficstats/outcomes.h"

namespace traffic {

namespace {

using e1::GroupB;

// A call cleared without an answer after the B signal `signal`.
Outcome unansweredAfter(int signal, const e1::R2Variant &variant)
{
    // Must come before the variant is asked: 0 is the place for calls that got no B signal.
    if (signal == 0)
        return Outcome::Abandoned;
    const GroupB meaning = variant.meaningB(signal);
    switch (meaning) {
    case GroupB::Busy:
        return Outcome::Busy;
    case GroupB::Unallocated:
        return Outcome::Unallocated;
    case GroupB::Congestion:
        return Outcome::Congestion;
    // The free meanings differ in charging and holding, which makes no difference to a call that
    // was never answered.
    case GroupB::FreeCharged:
    case GroupB::FreeNotCharged:
    case GroupB::FreeChargedHeld:
        return Outcome::NoAnswer;
    case GroupB::NumberChanged:
    case GroupB::Unused:
        break;
    }
    return Outcome::OtherB;
}

} // namespace

const char *outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Answered:
        return "answered";
    case Outcome::Busy:
        return "busy";
    case Outcome::Unallocated:
        return "unallocated";
    case Outcome::Congestion:
        return "congestion";
    case Outcome::NoAnswer:
        return "no_answer";
    case Outcome::Abandoned:
        return "abandoned";
    case Outcome::CollectRefused:
        return "collect_refused";
    case Outcome::OtherB:
        break;
    }
    return "other_b";
}

void OutcomeCounts::add(const OutcomeCounts &other)
{
    for (std::size_t i = 0; i < calls.size(); ++i)
        calls[i] += other.calls[i];
}

// Places each counted call under one outcome. Different variants can read the same counters
// differently, as these keep the signals and not their meaning.
SlotReading readSlot(const SlotTraffic &traffic, const e1::R2Variant &variant)
{
    SlotReading reading;
    reading.outcomes[Outcome::Answered] = traffic[SlotTraffic::Answered];
    reading.answeredTalk = traffic[SlotTraffic::AnsweredTalk];
    for (int category = 0; category < kSignals; ++category) {
        const auto place = static_cast<std::size_t>(category);
        const std::int64_t brief = traffic[SlotTraffic::Brief + place];
        // Brief calls of a collect category are refusals and their talk is left out; others join
        // the answered ones. With 5 in Answered and 2 in Brief, a collect category gives 5
        // answered and 2 refused, another gives 7 answered.
        if (variant.meaningII(category) == e1::GroupII::CollectCall) {
            reading.outcomes[Outcome::CollectRefused] += brief;
        } else {
            reading.outcomes[Outcome::Answered] += brief;
            reading.answeredTalk += traffic[SlotTraffic::BriefTalk + place];
        }
    }
    // Runs to kSignals itself, since the unanswered counters have one more place than the
    // categories, for signals outside the group. Several signals may share an outcome, so they are
    // added up.
    for (int signal = 0; signal <= kSignals; ++signal)
        reading.outcomes[unansweredAfter(signal, variant)] +=
            traffic[SlotTraffic::Unanswered + static_cast<std::size_t>(signal)];
    return reading;
}

} // namespace traffic
