// SPDX-License-Identifier: Apache-2.0
#include "archive/accounts.h"
#include "archive/callrows.h"
#include "archive/monthpartitions.h"
#include "testdatabase.h"

#include "callrecord/utctime.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using archive::CallSearch;

// What PostgreSQL plans for each search of the archive's calls, partitioned
// by month: each partition's index walked, newest first, merged in order,
// never a scan of a table; a span reads only its months' partitions; none
// but the number's searches is sorted (their candidates come from the
// trigram index in no order).
struct PlanCase
{
    std::string name;
    CallSearch search;
    // Texts the plan holds, and texts it must not.
    std::vector<std::string> holds;
    std::vector<std::string> lacks;
};

class QueryPlanTest : public ::testing::TestWithParam<PlanCase>
{
protected:
    // Three months of 3,000 calls each, one in a hundred Recife's, of
    // numbers that rarely share more than a few digits, with statistics:
    // the planner then weighs each index as it would in a large archive.
    void SetUp() override
    {
        database_.archive().transact([](pqxx::work &work) {
            archive::addSite(work, "Recife");
            archive::addSite(work, "Natal");
            archive::makeMonthPartitions(work, *calls::parseUtc("2026-11-02T00:00:00Z"));
            work.exec(R"(
INSERT INTO calls (id, site, board, port, channel, direction, start, duration, ani,
                   ani_restricted, dnis, answered)
SELECT n, CASE WHEN n % 100 = 0 THEN 'Recife' ELSE 'Natal' END, 1, 1, 1 + n % 30, 'incoming',
       to_char(timestamp '2026-11-01' + n * interval '15 minutes', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"'),
       10, (1000000000 + (n * 7919) % 999999937)::text, 0,
       (2000000000 + (n * 104729) % 999999929)::text, n % 2
FROM generate_series(1::bigint, 9000) AS n;
ANALYZE calls;
)");
        });
    }
    TestDatabase database_;
};

TEST_P(QueryPlanTest, WalksItsIndexes)
{
    const std::string plan = database_.archive().transact([](pqxx::work &work) {
        // So few calls would be read whole at once: the plan is the one of
        // an archive too large for that.
        work.exec("SET LOCAL enable_seqscan = off");
        return archive::explainSearch(work, GetParam().search);
    });
    for (const std::string &text : GetParam().holds)
        EXPECT_NE(plan.find(text), std::string::npos) << text << " in\n" << plan;
    for (const std::string &text : GetParam().lacks)
        EXPECT_EQ(plan.find(text), std::string::npos) << text << " in\n" << plan;
    EXPECT_EQ(plan.find("Seq Scan"), std::string::npos) << plan;
}

CallSearch search(const std::function<void(CallSearch &)> &set)
{
    CallSearch search;
    set(search);
    return search;
}

const std::string kSort = "Sort\n";

std::vector<PlanCase> planCases()
{
    return {
        {"NewestFirst",
         {},
         {"Merge Append", "Index Scan Backward using calls_2026_12_newest",
          "Index Scan Backward using calls_default_newest"},
         {kSort}},
        {"ASitesNewest",
         search([](CallSearch &s) { s.site = "Recife"; }),
         {"Index Scan Backward using calls_2026_12_site_newest"},
         {kSort}},
        {"AMonthReadsOnlyItsPartition",
         search([](CallSearch &s) {
             s.from = *calls::parseUtc("2026-12-01T00:00:00Z");
             s.to = *calls::parseUtc("2027-01-01T00:00:00Z");
         }),
         {"Index Scan Backward using calls_2026_12_newest"},
         {"calls_2026_11", "calls_2027_01", "calls_default", kSort}},
        {"TheNextPage",
         search([](CallSearch &s) { s.before = 4000; }),
         {"Index Scan Backward using calls_2026_12_newest", "Index Cond: (archive_id = "},
         {kSort}},
        // Whether the trigram index or the newest calls serve depends on
        // how common the part is (ArchiveSchema tests the index serves it);
        // either way no table is read whole, and a span only its months.
        {"APartOfANumber", search([](CallSearch &s) { s.number = "1234567"; }), {}, {}},
        {"APartOfANumberInAMonth",
         search([](CallSearch &s) {
             s.number = "1234567";
             s.from = *calls::parseUtc("2026-12-01T00:00:00Z");
             s.to = *calls::parseUtc("2027-01-01T00:00:00Z");
         }),
         {"calls_2026_12"},
         {"calls_2026_11", "calls_2027_01", "calls_default"}},
    };
}

INSTANTIATE_TEST_SUITE_P(Searches, QueryPlanTest, ::testing::ValuesIn(planCases()),
                         [](const auto &info) { return info.param.name; });

} // namespace
