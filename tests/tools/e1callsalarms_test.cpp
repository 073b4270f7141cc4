// SPDX-License-Identifier: Apache-2.0
// e1calls --alarms and --error-counts: the trunks' alarm intervals and the
// spans' quarters of errors a store keeps, as CSV, newest first.
#include "e1decoderun.h"
#include "storefixture.h"

#include "callstore/callstore.h"

#include <gtest/gtest.h>

namespace calls {
namespace {

using e1::test::CommandRun;
using e1::test::lines;
using livestate::AlarmKind;

// Fills a new store with three alarm intervals and one quarter of error counts, then runs the
// e1calls program on it and checks its exit status and the CSV it prints. The constructor's
// CallStore goes out of scope before a test body starts, so the program opens the store after the
// test is done writing. GoogleTest builds the fixture anew for each test, so the rows are kept
// again each time. The rows the tests expect are worked out from the values kept in the
// constructor, so the two must change together.
class E1CallsAlarmsTest : public ::testing::Test
{
protected:
    E1CallsAlarmsTest()
    {
        CallStore store(store_, CallStore::OpenMode::CreateIfMissing);
        store.keepAlarm("Matriz", {1, 2, AlarmKind::LossOfSignal, test::at("2026-12-14T09:00:00Z"),
                                   test::at("2026-12-14T09:01:30.250Z")});
        store.keepAlarm("Matriz", {2, 1, AlarmKind::RemoteAlarm, test::at("2026-12-14T10:00:00Z"),
                                   std::nullopt});
        // Kept last but starts earliest, so a listing in the order of keeping would differ from
        // one by start time.
        store.keepAlarm("=Filial", {1, 1, AlarmKind::LossOfFrame, test::at("2026-12-14T08:00:00Z"),
                                    test::at("2026-12-14T08:00:01Z")});
        store.keepErrorCounts("Matriz", {1, 2, test::at("2026-12-14T09:00:00Z"), 40, 2, 6, 1, 90});
    }
    CommandRun run(const std::string &arguments)
    {
        return e1::test::runCommand(std::string(E1CALLS_PATH) + " --store " + store_.string() +
                                        " " + arguments,
                                    folder_ / "stderr.txt");
    }

    // Must stay above store_: members are initialised in the order they are declared, and store_'s
    // path is built from this folder.
    test::TempFolder folder_;
    std::filesystem::path store_ = folder_ / "Chamadas.db";
};

TEST_F(E1CallsAlarmsTest, ListsTheIntervalsNewestFirstWithTheirDurations)
{
    const CommandRun result = run("--alarms");
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> found = lines(result.out);
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0], "site,trunk,span,kind,start,end,duration");
    // Still open: its duration so far, to now.
    EXPECT_EQ(found[1].rfind("Matriz,2,1,rai,2026-12-14T10:00:00.000Z,,", 0), 0u) << found[1];
    // From 09:00:00 to 09:01:30.250 is 90.250 seconds.
    EXPECT_EQ(found[2], "Matriz,1,2,los,2026-12-14T09:00:00.000Z,2026-12-14T09:01:30.250Z,90.250");
    // A site's text is never a spreadsheet's formula.
    EXPECT_EQ(found[3],
              "\"'=Filial\",1,1,lof,2026-12-14T08:00:00.000Z,2026-12-14T08:00:01.000Z,1.000");
}

TEST_F(E1CallsAlarmsTest, TakesATrunkASiteAndATime)
{
    CommandRun result = run("--alarms --trunk 1 --site Matriz");
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(lines(result.out).size(), 2u);
    EXPECT_EQ(lines(result.out)[1].rfind("Matriz,1,2,los,", 0), 0u);
    // The window leaves out the intervals that start at 08:00 and 10:00 and keeps the one of
    // 09:00.
    result = run("--alarms --from 2026-12-14T08:30:00Z --to 2026-12-14T09:30:00Z");
    ASSERT_EQ(lines(result.out).size(), 2u);
    EXPECT_EQ(lines(result.out)[1].rfind("Matriz,1,2,los,", 0), 0u);
    // The limit counts intervals and not the header, so one interval makes two lines.
    result = run("--alarms --limit 1");
    EXPECT_EQ(lines(result.out).size(), 2u);
}

TEST_F(E1CallsAlarmsTest, ListsTheQuartersOfErrors)
{
    const CommandRun result = run("--error-counts");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(lines(result.out),
              (std::vector<std::string>{"site,trunk,span,quarter,crc_errors,slips,errored_seconds,"
                                        "severely_errored_seconds,unavailable_seconds",
                                        "Matriz,1,2,2026-12-14T09:00:00.000Z,40,2,6,1,90"}));
}

TEST_F(E1CallsAlarmsTest, RefusesWhatChoosesCalls)
{
    // The first two mix a listing with a filter of calls, the third gives a trunk without a
    // listing, and the last trunk is not a number.
    for (const char *arguments :
         {"--alarms --number 11", "--error-counts --answered", "--trunk 1", "--alarms --trunk x"}) {
        const CommandRun result = run(arguments);
        EXPECT_EQ(result.status, 2) << arguments;
    }
}

} // namespace
} // namespace calls
