// SPDX-License-Identifier: Apache-2.0
#include "trafficstats/outcomes.h"

#include "calls.h"
#include "casenames.h"

#include "e1/signalling/r2variants.h"

#include <gtest/gtest.h>

namespace {

using testcalls::call;
using traffic::Outcome;

// Checks which single outcome a call gets from its B signal, its answer, its talk and the caller's
// category once a national variant is applied. Each row's call goes alone into a trunk, which
// files it under the quarter hour of its seizure; readSlot then reads that quarter hour in the
// row's variant. A last test fixes the outcomes' names and their order.
struct Ending
{
    const char *name;
    calls::CallRecord call;
    const e1::R2Variant *variant;
    Outcome outcome;
};

void PrintTo(const Ending &c, std::ostream *out)
{
    *out << c.name;
}

class Outcomes : public ::testing::TestWithParam<Ending>
{
};

// One call, read in its variant, has one outcome.
TEST_P(Outcomes, AreWhatTheVariantsSignalsMean)
{
    const Ending &e = GetParam();
    traffic::TrunkTraffic trunk;
    trunk.add(e.call);
    // The peaks are not settled first, as no outcome depends on them.
    const traffic::SlotReading reading =
        traffic::readSlot(trunk.quarterHours.at(traffic::slotOf(e.call.seizure)), *e.variant);
    // Looks at all the outcomes, so a call counted under a second one fails too.
    for (const Outcome outcome : traffic::kOutcomes)
        EXPECT_EQ(reading.outcomes[outcome], outcome == e.outcome ? 1 : 0)
            << traffic::outcomeName(outcome);
}

const char *const kAt = "2026-03-02T10:00:00Z";

// The last arguments of a call are its B signal, seconds to the answer, seconds of talk and the
// caller's category. Under Brazil's variant a category 8 call is refused after 2 s of talk but
// kept after 60 s; the same 2 s without that category stay answered. B signals without a meaning,
// or beyond the group, are still counted, as OtherB.
INSTANTIATE_TEST_SUITE_P(
    Table, Outcomes,
    ::testing::Values(
        Ending{"answered", call(kAt, 70, 1, 8, 60), &e1::kBrazil, Outcome::Answered},
        Ending{"answered free without charge", call(kAt, 70, 5, 8, 60), &e1::kBrazil,
               Outcome::Answered},
        Ending{"a short answered call", call(kAt, 10, 1, 8, 2), &e1::kBrazil, Outcome::Answered},
        Ending{"a collect call answered and refused", call(kAt, 10, 1, 8, 2, 8), &e1::kBrazil,
               Outcome::CollectRefused},
        Ending{"a collect call answered and kept", call(kAt, 70, 1, 8, 60, 8), &e1::kBrazil,
               Outcome::Answered},
        Ending{"II-8 is no collect call in the ITU's", call(kAt, 10, 6, 8, 2, 8), &e1::kItu,
               Outcome::Answered},
        Ending{"busy", call(kAt, 8, 2), &e1::kBrazil, Outcome::Busy},
        Ending{"congestion", call(kAt, 3, 4), &e1::kBrazil, Outcome::Congestion},
        Ending{"unallocated", call(kAt, 5, 7), &e1::kBrazil, Outcome::Unallocated},
        Ending{"rang unanswered", call(kAt, 40, 1), &e1::kBrazil, Outcome::NoAnswer},
        Ending{"rang unanswered free of charge", call(kAt, 40, 5), &e1::kBrazil, Outcome::NoAnswer},
        Ending{"number changed", call(kAt, 6, 3), &e1::kBrazil, Outcome::OtherB},
        Ending{"no B signal", call(kAt, 4), &e1::kBrazil, Outcome::Abandoned},
        Ending{"busy in the ITU's", call(kAt, 8, 3), &e1::kItu, Outcome::Busy},
        Ending{"unallocated in the ITU's", call(kAt, 8, 5), &e1::kItu, Outcome::Unallocated},
        Ending{"a signal without a meaning", call(kAt, 8, 8), &e1::kItu, Outcome::OtherB},
        Ending{"a signal outside the group", call(kAt, 8, 22), &e1::kBrazil, Outcome::OtherB}),
    byName);

// Fixes the order of kOutcomes as well as the words.
TEST(Outcome, NamesAreTheColumnsNames)
{
    std::string names;
    for (const Outcome outcome : traffic::kOutcomes)
        names += std::string(names.empty() ? "" : ",") + traffic::outcomeName(outcome);
    EXPECT_EQ(names, "answered,busy,unallocated,congestion,no_answer,abandoned,collect_refused,"
                     "other_b");
}

} // namespace
