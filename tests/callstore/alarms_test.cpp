// SPDX-License-Identifier: Apache-2.0
#include "storefixture.h"

#include "callstore/callstore.h"
#include "callstore/storewriter.h"

#include <gtest/gtest.h>

namespace calls {
namespace {

using livestate::AlarmInterval;
using livestate::AlarmKind;
using livestate::ErrorCounts;
using test::at;

const Time kSent = at("2026-12-15T10:00:00Z");

AlarmInterval interval(int trunk, int span, AlarmKind kind, std::string_view start,
                       std::optional<std::string_view> end = std::nullopt)
{
    AlarmInterval made{trunk, span, kind, at(start), std::nullopt};
    if (end)
        made.end = at(*end);
    return made;
}

class AlarmsTest : public ::testing::Test
{
protected:
    test::TempFolder folder_;
    CallStore store_{folder_ / "Chamadas.db", CallStore::OpenMode::CreateIfMissing};
};

TEST_F(AlarmsTest, AnIntervalKeptAgainTakesItsEnd)
{
    store_.keepAlarm("Matriz", interval(2, 1, AlarmKind::LossOfSignal, "2026-12-14T09:00:00Z"));
    store_.keepAlarm("Matriz", interval(2, 1, AlarmKind::LossOfSignal, "2026-12-14T09:00:00Z",
                                        "2026-12-14T09:02:30Z"));
    store_.keepAlarm("Matriz", interval(2, 2, AlarmKind::RemoteAlarm, "2026-12-14T09:01:00Z"));
    const std::vector<StoredAlarm> kept = store_.alarms({});
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].interval.kind, AlarmKind::RemoteAlarm);
    EXPECT_FALSE(kept[0].interval.end);
    EXPECT_EQ(kept[1].interval.end, at("2026-12-14T09:02:30Z"));
    EXPECT_EQ(kept[1].interval.trunk, 2);
    EXPECT_EQ(kept[1].site, "Matriz");
}

TEST_F(AlarmsTest, AreFoundByTrunkAndTimeAndTheOpenOnesStillCount)
{
    store_.keepAlarm("Matriz", interval(1, 1, AlarmKind::LossOfFrame, "2026-12-14T08:00:00Z"));
    store_.keepAlarm("Matriz", interval(1, 1, AlarmKind::AlarmIndication, "2026-12-14T07:00:00Z",
                                        "2026-12-14T07:10:00Z"));
    store_.keepAlarm("Matriz", interval(2, 1, AlarmKind::AlarmIndication, "2026-12-14T09:00:00Z",
                                        "2026-12-14T09:10:00Z"));
    AlarmQuery query;
    query.trunk = 1;
    query.from = at("2026-12-14T08:30:00Z");
    const std::vector<StoredAlarm> found = store_.alarms(query);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].interval.kind, AlarmKind::LossOfFrame);
    query.trunk.reset();
    query.to = at("2026-12-14T08:59:00Z");
    EXPECT_EQ(store_.alarms(query).size(), 1u);
    query = {};
    query.limit = 2;
    EXPECT_EQ(store_.alarms(query).size(), 2u);
}

TEST_F(AlarmsTest, AQuartersCountsReplaceThoseKept)
{
    ErrorCounts counts{1, 2, at("2026-12-14T09:00:00Z"), 5, 1, 3, 1, 0};
    store_.keepErrorCounts("Matriz", counts);
    counts.crcErrors = 9;
    counts.unavailableSeconds = 12;
    store_.keepErrorCounts("Matriz", counts);
    const std::vector<StoredErrorCounts> kept = store_.errorCounts({});
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].counts, counts);
}

TEST_F(AlarmsTest, ASpanOfNoTrunkIsRefused)
{
    EXPECT_THROW(
        store_.keepAlarm("Matriz", interval(1, 3, AlarmKind::LossOfSignal, "2026-12-14T09:00:00Z")),
        std::invalid_argument);
}

TEST_F(AlarmsTest, WaitToBeSentAndGoAgainWhenTheyChange)
{
    store_.keepAlarm("Matriz", interval(1, 1, AlarmKind::LossOfSignal, "2026-12-14T09:00:00Z"));
    store_.keepErrorCounts("Matriz", {1, 1, at("2026-12-14T09:00:00Z"), 1, 0, 1, 0, 0});
    std::vector<StoredAlarm> unsent = store_.unsentAlarms(10);
    ASSERT_EQ(unsent.size(), 1u);
    // The interval ends while it is being sent: the archive took it open.
    store_.keepAlarm("Matriz", interval(1, 1, AlarmKind::LossOfSignal, "2026-12-14T09:00:00Z",
                                        "2026-12-14T09:00:40Z"));
    EXPECT_EQ(store_.markAlarmsSent(unsent, kSent), 0);
    unsent = store_.unsentAlarms(10);
    ASSERT_EQ(unsent.size(), 1u);
    EXPECT_TRUE(unsent[0].interval.end);
    EXPECT_EQ(store_.markAlarmsSent(unsent, kSent), 1);
    EXPECT_TRUE(store_.unsentAlarms(10).empty());
    // Kept again unchanged, it stays sent.
    store_.keepAlarm("Matriz", interval(1, 1, AlarmKind::LossOfSignal, "2026-12-14T09:00:00Z",
                                        "2026-12-14T09:00:40Z"));
    EXPECT_TRUE(store_.unsentAlarms(10).empty());

    EXPECT_EQ(store_.markErrorCountsSent(store_.unsentErrorCounts(10), kSent), 1);
    EXPECT_TRUE(store_.unsentErrorCounts(10).empty());
}

// A program kept an alarm open and was killed; the next run, once it hears
// the trunk again, ends the interval where it starts, and opens a new one
// if the alarm is still there.
TEST(AlarmsAcrossARestart, AnIntervalLeftOpenEndsWhereTheNextRunBegins)
{
    test::TempFolder folder;
    const std::filesystem::path file = folder / "Chamadas.db";
    {
        StoreWriter writer({file, folder.path()}, {});
        writer.alarmChanged("Matriz",
                            interval(1, 2, AlarmKind::LossOfSignal, "2026-12-14T09:00:00Z"));
        writer.alarmChanged("Matriz",
                            interval(2, 2, AlarmKind::LossOfSignal, "2026-12-14T09:00:00Z"));
        ASSERT_TRUE(writer.flush(std::chrono::seconds(5)));
    }
    {
        StoreWriter writer({file, folder.path()}, {});
        writer.trunkHeardAgain("Matriz", 1, at("2026-12-14T10:00:00Z"));
        writer.alarmChanged("Matriz",
                            interval(1, 2, AlarmKind::LossOfSignal, "2026-12-14T10:00:01Z"));
        ASSERT_TRUE(writer.flush(std::chrono::seconds(5)));
    }
    CallStore store(file);
    AlarmQuery query;
    query.trunk = 1;
    const std::vector<StoredAlarm> kept = store.alarms(query);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_FALSE(kept[0].interval.end);
    EXPECT_EQ(kept[0].interval.start, at("2026-12-14T10:00:01Z"));
    EXPECT_EQ(kept[1].interval.end, at("2026-12-14T10:00:00Z"));
    // Another trunk's interval is its own run's affair.
    query.trunk = 2;
    EXPECT_FALSE(store.alarms(query).at(0).interval.end);
}

} // namespace
} // namespace calls
