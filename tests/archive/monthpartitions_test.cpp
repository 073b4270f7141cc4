// SPDX-License-Identifier: Apache-2.0
#include "archive/monthpartitions.h"

#include "archive/accounts.h"
#include "archive/callrows.h"
#include "archive/holds.h"
#include "archive/recordingstore.h"
#include "archive/retention.h"
#include "archive/schema.h"
#include "samplecalls.h"
#include "testdatabase.h"

#include "archive/credentials.h"
#include "callrecord/utctime.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Checks how calls are placed in monthly partitions, how retention drops a whole month or deletes
// from it call by call, and how an unpartitioned archive is upgraded. Tests on the fixture store
// calls for the sites Recife and Natal, make partitions or sweep as of a fixed instant, then ask
// the database which table holds each row. Database, recordings folder and acting user are shared
// by the fixture's helpers, each of which runs its database work in a transaction of its own. The
// upgrade test stands apart with its own database, since it must begin one schema step short.
class MonthPartitions : public ::testing::Test
{
protected:
    template <typename Work> auto transact(Work &&work)
    {
        return database_.archive().transact(std::forward<Work>(work));
    }
    void SetUp() override
    {
        transact([](pqxx::work &work) {
            archive::addSite(work, "Recife");
            archive::addSite(work, "Natal");
        });
        std::filesystem::create_directory(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::int64_t store(const std::string &site, const calls::StoredCall &call)
    {
        // Storing and reading back share one transaction. The call is found again by its site and
        // its own id, which gives the archive id that the other helpers take.
        return transact([&](pqxx::work &work) {
            archive::storeCalls(work, site, {call});
            return archive::callOfSite(work, site, call.id)->archiveId;
        });
    }
    // The call's recording kept as the archive keeps one.
    void keepRecording(std::int64_t archiveId)
    {
        auto sink = recordings_->create(archiveId, audiofile::defaultFormat());
        ASSERT_EQ(sink->write("RIFF....WAVE"), 0);
        ASSERT_EQ(sink->keep(), 0);
        // The file is written through the store, but the row is marked by hand. The hash 'h' is a
        // mere marker and not the digest of the bytes written, so tests using this helper cannot
        // check content against it.
        transact([&](pqxx::work &work) {
            work.exec_params("UPDATE calls SET recording_sha256 = 'h', recording_received = "
                             "'2026-10-01T00:00:00.000Z' WHERE archive_id = $1",
                             archiveId);
        });
    }
    std::string partitionOf(std::int64_t archiveId)
    {
        // In PostgreSQL tableoid names the table that physically holds the row, so a query on the
        // parent calls reveals the partition. exec_params1 throws unless exactly one row matches,
        // so asking for a deleted call fails the test.
        return transact([&](pqxx::work &work) {
            return work
                .exec_params1("SELECT tableoid::regclass::text FROM calls WHERE archive_id = $1",
                              archiveId)[0]
                .as<std::string>();
        });
    }
    bool tableExists(const std::string &name)
    {
        return transact([&](pqxx::work &work) {
            // to_regclass gives null for an unknown name, where a cast to regclass would raise an
            // error and abort the transaction.
            return !work.exec_params1("SELECT to_regclass($1)", name)[0].is_null();
        });
    }
    void setRetention(const std::string &site, int days)
    {
        transact([&](pqxx::work &work) {
            // Both periods of the pair get the same number of days.
            archive::setSiteRetention(work, site, {days, days}, admin_);
        });
    }
    archive::RetentionRun sweep(const std::string &now)
    {
        // The sweep's clock is the given text, so results do not depend on the day the tests run.
        // The text must be a valid UTC time, for the parsed optional is dereferenced unchecked.
        return archive::applyRetention(database_.archive(), *recordings_, *calls::parseUtc(now),
                                       admin_);
    }

    TestDatabase database_;
    // The random suffix keeps tests running at the same time out of each other's folders, which
    // TearDown removes whole.
    std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() / ("e1archive-months-" + archive::newSecret());
    // Built from folder_, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    std::unique_ptr<archive::RecordingStore> recordings_ = archive::folderRecordings(folder_);
    archive::Actor admin_{"ana", "127.0.0.1"};
};

// A site may send calls of years ago: they are never refused, and move into
// their month's partition when it is made.
TEST_F(MonthPartitions, ACallOfAMonthWithoutAPartitionIsKeptAndMovesIntoItsMonthLater)
{
    const std::int64_t old = store("Recife", sampleCall("2019-03-14T09:31:05.120Z", "811", "812"));
    // No partition covers March 2019 yet, so the row falls into the default one.
    EXPECT_EQ(partitionOf(old), "calls_default");
    transact([](pqxx::work &work) {
        // The instant given is in January 2027, so the 2019 partition can only come from the row
        // waiting in calls_default.
        archive::makeMonthPartitions(work, *calls::parseUtc("2027-01-04T11:00:00Z"));
    });
    EXPECT_EQ(partitionOf(old), "calls_2019_03");
    // A search through the parent table must still find the moved call, once and under the archive
    // id it had before.
    archive::CallSearch search;
    search.number = "811";
    const auto found =
        transact([&](pqxx::work &work) { return archive::searchCalls(work, search); });
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0].archiveId, old);
}

TEST_F(MonthPartitions, TheMonthsAheadHaveTheirsAndMakingThemAgainChangesNothing)
{
    for (int twice = 0; twice < 2; ++twice)
        transact([](pqxx::work &work) {
            // The last second of November, to test the month's edge and the turn of the year:
            // November, December and January get a partition, February does not.
            archive::makeMonthPartitions(work, *calls::parseUtc("2031-11-30T23:59:59Z"));
        });
    for (const char *month : {"calls_2031_11", "calls_2031_12", "calls_2032_01"})
        EXPECT_TRUE(tableExists(month)) << month;
    EXPECT_FALSE(tableExists("calls_2032_02"));
    const auto partitions =
        transact([](pqxx::work &work) { return archive::monthPartitions(work); });
    ASSERT_FALSE(partitions.empty());
    // The newest partition stands last in the list. Its end is the first instant of the following
    // month, so neighbouring months meet without a gap.
    EXPECT_EQ(partitions.back().name, "calls_2032_01");
    EXPECT_EQ(partitions.back().from, "2032-01-01T00:00:00.000Z");
    EXPECT_EQ(partitions.back().to, "2032-02-01T00:00:00.000Z");
}

// A past month whose every call is past its site's retention goes whole,
// its recordings first; the counts are audited as before.
TEST_F(MonthPartitions, RetentionDropsAMonthWhoseEveryCallIsPast)
{
    transact([](pqxx::work &work) {
        // As of 1 October this makes October, November and December, so the three calls below go
        // straight into partitions of their own months.
        archive::makeMonthPartitions(work, *calls::parseUtc("2026-10-01T00:00:00Z"));
    });
    const std::int64_t october =
        store("Recife", sampleCall("2026-10-14T09:31:05.120Z", "8133334444", "8132221111"));
    store("Natal", sampleCall("2026-10-20T09:31:05.120Z", "8433334444", "8432221111"));
    const std::int64_t december =
        store("Recife", sampleCall("2026-12-20T09:31:05.120Z", "8133334444", "8132221111"));
    keepRecording(october);
    // Thirty days before the sweep of 4 January 2027, 11:00, is 5 December 2026, 11:00. Both
    // October calls are older than that, and the call of 20 December is younger and must stay.
    setRetention("Recife", 30);
    setRetention("Natal", 30);
    const archive::RetentionRun run = sweep("2027-01-04T11:00:00Z");
    EXPECT_TRUE(run.failures.empty());
    EXPECT_FALSE(tableExists("calls_2026_10"));
    EXPECT_FALSE(std::filesystem::exists(
        archive::recordingPath(folder_, october, audiofile::defaultFormat())));
    // One call of each site went with the month, though only Recife's had a recording. Dropping a
    // table must still yield these counts.
    EXPECT_EQ(run.calls, 2);
    EXPECT_EQ(run.recordings, 1);
    EXPECT_EQ(partitionOf(december), "calls_2026_12");
    const int audited = transact([](pqxx::work &work) {
        // The entry must carry Recife's own counts, one recording and one call, and not the run's
        // total of two calls.
        return work
            .exec1("SELECT count(*) FROM audit WHERE action = 'retention' AND "
                   "filter LIKE '%Recife%' AND filter LIKE '%recordings=1%' "
                   "AND filter LIKE '%calls=1%'")[0]
            .as<int>();
    });
    EXPECT_EQ(audited, 1);
}

// A month is dropped only when nothing in it is kept: a held call, or a
// call of a site that keeps its calls for ever (or longer), keeps the
// month, and the other calls go one by one.
TEST_F(MonthPartitions, AHeldCallOrASiteWithoutRetentionKeepsItsMonth)
{
    transact([](pqxx::work &work) {
        // Makes September, October and November, so each of the four calls starts in a month
        // partition that the sweep could drop.
        archive::makeMonthPartitions(work, *calls::parseUtc("2026-09-01T00:00:00Z"));
    });
    store("Recife", sampleCall("2026-09-14T09:31:05.120Z", "8100000001", "8132221111"));
    const std::int64_t held =
        store("Recife", sampleCall("2026-09-15T09:31:05.120Z", "8155550000", "8132221111"));
    store("Recife", sampleCall("2026-10-14T09:31:05.120Z", "8100000002", "8132221111"));
    const std::int64_t forever =
        store("Natal", sampleCall("2026-10-15T09:31:05.120Z", "8400000003", "8432221111"));
    // Only Recife gets a period. Natal is left without one, which is what keeps its October call.
    setRetention("Recife", 30);
    transact([&](pqxx::work &work) {
        // The hold names a number and leaves its other three criteria empty. It matches the call
        // of 15 September alone, as the other calls have different numbers.
        archive::setHold(work, {"8155550000", std::nullopt, std::nullopt, std::nullopt},
                         "a court's order", admin_);
    });
    const archive::RetentionRun run = sweep("2027-01-04T11:00:00Z");
    EXPECT_TRUE(run.failures.empty());
    EXPECT_TRUE(tableExists("calls_2026_09"));
    EXPECT_TRUE(tableExists("calls_2026_10"));
    EXPECT_EQ(partitionOf(held), "calls_2026_09");
    EXPECT_EQ(partitionOf(forever), "calls_2026_10");
    // The two that go are Recife's calls of 14 September and 14 October. The held call and Natal's
    // remain, one in each month, which the count of all rows below confirms.
    EXPECT_EQ(run.calls, 2);
    const int left = transact(
        [](pqxx::work &work) { return work.exec1("SELECT count(*) FROM calls")[0].as<int>(); });
    EXPECT_EQ(left, 2);
}

// An archive of the version before with its calls, their audit entries and
// a deletion's record becomes partitioned in place: every call in its month,
// of its archive id, its variant and its replaced recording's hash, still found by the tables that
// name it, and the next call takes a new id.
TEST(MonthPartitionsUpgrade, AnArchiveOfTheVersionBeforeIsPartitionedInPlace)
{
    TestDatabase database;
    const auto steps = archive::schema::upgrades();
    {
        pqxx::connection connection(database.connectionString());
        pqxx::work work(connection);
        // Every step but the last, which leaves the database as it stood before partitioning. It
        // is committed and its connection closed before the upgrade begins.
        archive::schema::bringUpToDate(work, steps.first(steps.size() - 1));
        // Plain SQL fills the tables while they have the earlier layout. The calls lie in three
        // different months, one of them years back, and the audit entry takes its call's archive
        // id from the table, so the link can be followed after the upgrade.
        work.exec(R"(
INSERT INTO sites (name, token_sha256) VALUES ('Recife', 'a'), ('Natal', 'b');
INSERT INTO calls (id, site, board, port, channel, direction, start, duration, ani,
                   ani_restricted, dnis, answered, recording_sha256, recording_received, variant,
                   recording_replaced_sha256, recording_replaced)
VALUES (1796549400120000, 'Recife', 1, 3, 7, 'incoming', '2026-12-14T09:30:00.120Z', 12.345,
        '8133334444', 0, '8132221111', 1, 'h1', '2026-12-14T09:31:00.000Z', 'br', 'h0',
        '2026-12-20T10:00:00.000Z'),
       (1793871000000000, 'Natal', 1, 3, 8, 'outgoing', '2026-11-13T09:30:00.000Z', 0,
        '8433334444', 1, '8432221111', 0, NULL, NULL, 'mx', NULL, NULL),
       (1550000000000000, 'Natal', 1, 3, 9, 'outgoing', '2019-02-12T19:33:20.000Z', 0,
        '8400000000', 0, '8432221111', 0, NULL, NULL, 'cn', NULL, NULL);
INSERT INTO audit (user_name, action, call, address)
    SELECT 'ana', 'play', archive_id, '127.0.0.1' FROM calls WHERE site = 'Recife';
INSERT INTO deletions (number, to_time, reason, ordered_by)
    VALUES ('8400000000', '2020-01-01T00:00:00.000Z', 'asked', 'ana');
)");
        work.commit();
    }
    pqxx::connection connection(database.connectionString());
    {
        pqxx::work work(connection);
        archive::schema::bringUpToDate(work, steps);
        work.commit();
    }
    pqxx::work work(connection);
    EXPECT_EQ(archive::schema::version(work), static_cast<int>(steps.size()));
    std::map<std::string, std::string> placed;
    // Each call's site and id map to its partition and variant, so one comparison shows that no
    // call was lost, misplaced or given another variant.
    for (const auto &row : work.exec(
             "SELECT site || ' ' || id, tableoid::regclass::text || ' ' || variant FROM calls"))
        placed[row[0].as<std::string>()] = row[1].as<std::string>();
    EXPECT_EQ(placed, (std::map<std::string, std::string>{
                          {"Natal 1550000000000000", "calls_2019_02 cn"},
                          {"Natal 1793871000000000", "calls_2026_11 mx"},
                          {"Recife 1796549400120000", "calls_2026_12 br"}}));
    // The id was written to the audit before the upgrade. Finding Recife's call by it shows that
    // the rows kept their archive ids when they moved.
    const auto played =
        work.exec1("SELECT call FROM audit WHERE action = 'play'")[0].as<std::int64_t>();
    const auto call = archive::callWithArchiveId(work, played);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->stored.site, "Recife");
    EXPECT_TRUE(call->recordingKept);
    EXPECT_EQ(work.exec1("SELECT recording_replaced_sha256 || ' ' || recording_replaced FROM calls "
                         "WHERE site = 'Recife'")[0]
                  .as<std::string>(),
              "h0 2026-12-20T10:00:00.000Z");
    // Read before the next call is stored: the new id must be above every existing one, or it
    // could collide with an id that the audit already names.
    const auto newest = work.exec1("SELECT max(archive_id) FROM calls")[0].as<std::int64_t>();
    archive::storeCalls(work, "Recife", {sampleCall("2026-12-15T09:31:05.120Z", "811", "812")});
    // Only the id of this second sample is used. It has to equal the stored call's although the
    // numbers are empty, so it must not depend on them.
    EXPECT_GT(archive::callOfSite(work, "Recife", sampleCall("2026-12-15T09:31:05.120Z", "", "").id)
                  ->archiveId,
              newest);
    // A call sent again after the upgrade is the call it was.
    calls::StoredCall again = sampleCall("2026-12-14T09:30:00.120Z", "8133334444", "8132221111");
    // Takes the id of the row inserted above, as site and id together tell whether a call is
    // already known.
    again.id = 1796549400120000;
    archive::storeCalls(work, "Recife", {again});
    // The two are the upgraded call and that of 15 December; a third would mean the repeated call
    // was stored as new.
    EXPECT_EQ(work.exec1("SELECT count(*) FROM calls WHERE site = 'Recife'")[0].as<int>(), 2);
}

} // namespace
