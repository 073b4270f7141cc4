// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "storefixture.h"

#include "callstore/callstore.h"

#include <gtest/gtest.h>

namespace calls {
namespace {

// What SQLite plans for each search, so that none scans or sorts all calls
// where an index serves: the plan names the index it walks, and a sort of
// the matches would show as a temporary B-tree.
struct PlanCase
{
    std::string name;
    CallQuery query;
    // The plan, a step a line; or, when it starts with "...", text the plan
    // must hold.
    std::string plan;
};

class QueryPlanTest : public ::testing::TestWithParam<PlanCase>
{
protected:
    test::TempFolder folder_;
    CallStore store_{folder_ / "Chamadas.db", CallStore::OpenMode::CreateIfMissing};
};

TEST_P(QueryPlanTest, WalksItsIndex)
{
    const std::string plan = store_.explain(GetParam().query);
    const std::string &expected = GetParam().plan;
    if (expected.starts_with("..."))
        EXPECT_NE(plan.find(expected.substr(3)), std::string::npos) << plan;
    else
        EXPECT_EQ(plan, expected);
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
}

CallQuery query(const std::function<void(CallQuery &)> &set)
{
    CallQuery query;
    set(query);
    return query;
}

constexpr std::int64_t kSomeId = 1'796'549'400'120'000;
const std::string kThroughTheNumbers = "SCAN calls_numbers VIRTUAL TABLE INDEX ";

std::vector<PlanCase> planCases()
{
    std::vector<PlanCase> cases = {
        {"NewestFirst", {}, "SCAN c\n"},
        {"NewestPage", query([](CallQuery &q) {
             q.after = PageKey{kSomeId, kSomeId};
         }),
         "SEARCH c USING INTEGER PRIMARY KEY (rowid<?)\n"},
        {"OldestPage", query([](CallQuery &q) {
             q.descending = false;
             q.after = PageKey{kSomeId, kSomeId};
         }),
         "SEARCH c USING INTEGER PRIMARY KEY (rowid>?)\n"},
        {"TimeRange", query([](CallQuery &q) { q.filter.from = seconds(1'796'000'000); }),
         "SEARCH c USING INTEGER PRIMARY KEY (rowid>?)\n"},
        {"NumberPart", query([](CallQuery &q) { q.filter.number = "5550123"; }),
         "..." + kThroughTheNumbers},
        {"NumberPartPage", query([](CallQuery &q) {
             q.filter.number = "5550123";
             q.after = PageKey{kSomeId, kSomeId};
         }),
         "..." + kThroughTheNumbers},
        {"NumberPartInATimeRange", query([](CallQuery &q) {
             q.filter.number = "555";
             q.filter.from = seconds(1'796'000'000);
             q.filter.direction = Direction::Incoming;
         }),
         "..." + kThroughTheNumbers},
        {"ShortNumberPart", query([](CallQuery &q) { q.filter.number = "55"; }), "SCAN c\n"},
        // A port past the channels' numbers walks the port's index; one of
        // them also takes the calls heard outside the boards on that
        // channel, walked newest first to the page's end.
        {"Port", query([](CallQuery &q) { q.filter.port = 33; }),
         "SEARCH c USING INDEX calls_port (port=?)\n"},
        {"PortOrChannel", query([](CallQuery &q) { q.filter.port = 3; }), "SCAN c\n"},
        {"Site", query([](CallQuery &q) { q.filter.site = "Matriz"; }),
         "SEARCH c USING INDEX calls_site (site=?)\n"},
    };
    struct Sorted
    {
        SortColumn column;
        const char *index;
        const char *expression;
        PageKey::Value value;
    };
    const Sorted sorts[] = {
        {SortColumn::Port, "calls_port", "port", std::int64_t{5}},
        {SortColumn::Direction, "calls_direction", "direction", "incoming"},
        {SortColumn::CallingNumber, "calls_ani", "ani", "1155"},
        {SortColumn::DialledNumber, "calls_dnis", "dnis", "2000"},
        {SortColumn::Result, "calls_result", "<expr>", std::int64_t{1}},
        {SortColumn::Duration, "calls_duration", "duration", 30.0},
    };
    for (const Sorted &sort : sorts) {
        for (const bool descending : {true, false}) {
            const std::string name = std::string(sort.index) + (descending ? "Desc" : "Asc");
            const std::string index = std::string("SEARCH c USING INDEX ") + sort.index + " (";
            const char *past = descending ? "<" : ">";
            cases.push_back({"SortedBy_" + name, query([&](CallQuery &q) {
                                 q.sortBy = sort.column;
                                 q.descending = descending;
                             }),
                             std::string("SCAN c USING INDEX ") + sort.index + "\n"});
            // A page deep in the order: two seeks into the index.
            cases.push_back({"PageSortedBy_" + name, query([&](CallQuery &q) {
                                 q.sortBy = sort.column;
                                 q.descending = descending;
                                 q.after = PageKey{sort.value, kSomeId};
                             }),
                             index + sort.expression + "=? AND rowid" + past + "?)\n" + index +
                                 sort.expression + past + "?)\n"});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Searches, QueryPlanTest, ::testing::ValuesIn(planCases()), byName);

} // namespace
} // namespace calls
