// SPDX-License-Identifier: Apache-2.0
// A site's live feed (archivesender's LiveFeed) against a running archive:
// changes coalesced, the whole state again after the archive was away, and
// the store's alarms sent once and marked.
#include "serverfixture.h"

#include "archivesender/livefeed.h"
#include "callstore/callstore.h"
#include "livestate/statusjson.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr calls::Time kAt = calls::seconds(1'800'000'000);

// Polls every 20 ms. The condition is tried once more after the deadline, so one that came true
// during the last sleep still counts. The limit bounds the waiting, not a slow call of holds().
template <typename Holds> bool within(std::chrono::milliseconds limit, Holds holds)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (holds())
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return holds();
}

class LiveFeedTest : public ServerFixture
{
protected:
    void SetUp() override
    {
        // The base goes first: the folder, the port and the site's token used below come from the
        // running fixture.
        ServerFixture::SetUp();
        store_ = recordings_ / "Chamadas.db";
        {
            // Opened only to create the file, and closed at the end of the block, before a feed or
            // a test opens the store.
            const calls::CallStore created(store_, calls::CallStore::OpenMode::CreateIfMissing);
        }
        const std::string token = addSite("Recife").find("Authorization")->second.substr(7);
        settings_.store = store_;
        settings_.url =
            archivesender::parseArchiveUrl("http://127.0.0.1:" + std::to_string(port()));
        settings_.token = token;
        // Short pauses, so that a feed that lost the archive tries again well within the 5 s the
        // tests wait.
        settings_.firstPause = 100ms;
        settings_.longestPause = 200ms;
    }
    // The state of a channel of trunk 1 as the archive keeps it.
    std::string keptState(int channel)
    {
        const auto rows = database_.archive().transact([&](pqxx::work &work) {
            // JSON arrays count from 0 and channels from 1: channel 30 is element 29.
            return work.exec_params("SELECT state->'channels'->($1 - 1)->>'state' FROM "
                                    "live_trunks WHERE site = 'Recife' AND trunk = 1",
                                    channel);
        });
        // A trunk not stored yet and a channel without a state both give an empty string, so
        // callers can poll by plain comparison.
        return rows.empty() || rows[0][0].is_null() ? std::string() : rows[0][0].as<std::string>();
    }

    std::filesystem::path store_;
    archivesender::LiveFeedSettings settings_;
};

TEST_F(LiveFeedTest, ChangesGoTogetherAFewTimesASecond)
{
    archivesender::LiveFeed feed(settings_);
    livestate::Trunk trunk(1, "Placa 1");
    std::uint64_t told = 0;
    // Each update carries only what changed since the version told before it, so a change the feed
    // dropped while coalescing would not be repeated by the next.
    const auto change = [&](calls::Time at, int channel, int abcd, int side = 0) {
        trunk.lineSignal(at, side, channel, abcd);
        feed.update(livestate::trunkJson(trunk, at, told));
        told = trunk.version();
    };
    // The first state sent is kept out of the count that follows.
    ASSERT_TRUE(within(5s, [&] { return feed.statesSent() >= 1; }));
    const std::uint64_t before = feed.statesSent();
    // 300 changes within about half a second.
    const auto began = std::chrono::steady_clock::now();
    // Ten rounds of the 30 channels: five with 0001, then five with 1001. Channel 1 changes last
    // at i = 270, with 1001, hence "free" at the end.
    for (int i = 0; i < 300; ++i) {
        change(kAt + i, 1 + i % 30, i < 150 ? 0b0001 : 0b1001);
        std::this_thread::sleep_for(1600us);
    }
    // The last: the PBX blocks channel 30.
    change(kAt + 1000, 30, 0b1101, 1);
    // Measured, since the sleeps may run long. With 0.6 s the limit below is 0.6 * 4 + 2 = 4.4, so
    // at most 4 requests for 301 changes.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    ASSERT_TRUE(within(5s, [&] { return keptState(30) == "blocked"; }));
    const std::uint64_t requests = feed.statesSent() - before;
    EXPECT_GE(requests, 1u);
    // Four a second at most, one more for the last change.
    EXPECT_LE(static_cast<double>(requests), seconds * 4 + 2) << seconds;
    EXPECT_EQ(keptState(1), "free");
}

TEST_F(LiveFeedTest, TheWholeStateGoesAgainOnceTheArchiveIsBack)
{
    livestate::Trunk trunk(1, "Placa 1");
    trunk.lineSignal(kAt, 0, 5, 0b0001);
    archivesender::LiveFeed feed(settings_);
    feed.update(livestate::trunkJson(trunk, kAt));
    ASSERT_TRUE(within(5s, [&] { return keptState(5) == "seized"; }));

    stopServing();
    // The archive comes back without what it had (a database restored).
    database_.archive().transact([](pqxx::work &work) { work.exec("DELETE FROM live_trunks"); });
    // Taken before the change, so that the update holds channel 9 and not channel 5.
    const std::uint64_t seen = trunk.version();
    trunk.lineSignal(kAt + 10, 0, 9, 0b0001);
    feed.update(livestate::trunkJson(trunk, kAt + 10, seen));
    // Longer than the longest pause of 200 ms, which leaves the feed time to try while the archive
    // is away.
    std::this_thread::sleep_for(300ms);
    serveAgain();
    ASSERT_TRUE(within(5s, [&] { return keptState(9) == "seized"; }));
    // Not only the change: channel 5, told before the archive went away.
    EXPECT_EQ(keptState(5), "seized");
}

TEST_F(LiveFeedTest, TheStoresAlarmsGoOnceAndAreMarkedSent)
{
    {
        calls::CallStore store(store_);
        store.keepAlarm("Recife", {1, 2, livestate::AlarmKind::LossOfSignal, kAt, kAt + 5'000'000});
        store.keepErrorCounts("Recife", {1, 2, livestate::quarterOf(kAt), 3, 0, 1, 0, 0});
    }
    archivesender::LiveFeed feed(settings_);
    // The store is opened anew at each poll, to read what the feed has marked by then.
    ASSERT_TRUE(within(5s, [&] {
        return calls::CallStore(store_, calls::CallStore::OpenMode::ReadOnly)
                   .unsentAlarms(10)
                   .empty() &&
               calls::CallStore(store_, calls::CallStore::OpenMode::ReadOnly)
                   .unsentErrorCounts(10)
                   .empty();
    }));
    // The alarm was kept with its end, which must arrive too. "end" is quoted because it is a
    // reserved word in PostgreSQL.
    EXPECT_EQ(count("SELECT count(*) FROM alarms WHERE site = 'Recife' AND \"end\" IS NOT NULL"),
              1);
    EXPECT_EQ(count("SELECT count(*) FROM error_counts WHERE crc_errors = 3"), 1);
    // Several pauses' time, in which an alarm not marked as sent could go a second time and raise
    // the count.
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(feed.alarmsSent(), 1u);
}

} // namespace
