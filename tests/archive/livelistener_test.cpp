// SPDX-License-Identifier: Apache-2.0
// Two servers of the archive's over one database, as behind one proxy: a
// site's feed to one reaches the page's stream and /metrics of the other,
// each change told once; a server whose listening connection was ended
// reads every site again and listens again.
#include "livestream.h"
#include "serverfixture.h"

#include "livestate/statusjson.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Another server of the archive's over the same database, with connections
// of its own, as another process would be.
class OtherServer final
{
public:
    OtherServer(const std::string &connectionString, const archive::ServerSettings &settings)
        : database_(connectionString), server_(database_, settings),
          port_(server_.bindToAnyPort("127.0.0.1")), serving_([this] { server_.run(); })
    {
    }
    ~OtherServer()
    {
        server_.stop();
        serving_.join();
    }
    OtherServer(const OtherServer &) = delete;
    OtherServer &operator=(const OtherServer &) = delete;
    httplib::Client client() const { return httplib::Client("127.0.0.1", port_); }

private:
    archive::Database database_;
    archive::Server server_;
    int port_;
    std::thread serving_;
};

bool hasTrunks(const json &event, const char *channel3)
{
    const json *site = siteIn(event, "Recife");
    return site && !(*site)["trunks"].empty() &&
           (*site)["trunks"][0]["channels"][2]["state"] == channel3;
}

class LiveServers : public ServerFixture
{
protected:
    void SetUp() override
    {
        settings_.siteSilence = 2s;
        ServerFixture::SetUp();
        other_ = std::make_unique<OtherServer>(database_.connectionString(), settings_);
        site_ = addSite("Recife");
        user_ = signIn("vera", archive::Role::Viewer);
        scraper_ = addScraper("prometheus");
    }
    void TearDown() override
    {
        other_.reset();
        ServerFixture::TearDown();
    }
    // The site's feed, to this server (A).
    httplib::Result feed(const json &body)
    {
        return client().Post("/api/sites/live", site_, body.dump(), "application/json");
    }
    // Waits at most 5 s for the other server's /metrics to hold the line.
    bool otherMetricsHold(const std::string &line)
    {
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < until) {
            const auto metrics = other_->client().Get("/metrics", scraper_);
            if (metrics && metrics->status == 200 && metrics->body.find(line) != std::string::npos)
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    // The listening connections of both servers ended, as by an operator
    // or a restart of PostgreSQL's: how many.
    int endListeners()
    {
        return count("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                     "WHERE application_name = 'e1archive live view' AND datname = "
                     "current_database()");
    }

    std::unique_ptr<OtherServer> other_;
    httplib::Headers site_;
    httplib::Headers user_;
    httplib::Headers scraper_;
};

TEST_F(LiveServers, AFeedToOneServerReachesTheOthersStreamAndMetrics)
{
    LiveStream stream(other_->client(), user_);
    ASSERT_EQ(stream.status(), 200);
    ASSERT_TRUE(stream.waitFor([](const json &event) { return event["whole"] == true; }));

    livestate::Trunk trunk = trunkWithACall();
    // A loss of frame, which leaves the call in progress.
    trunk.alarm(kAt, 1, 128, true);
    ASSERT_EQ(feed({{"snapshot", true},
                    {"trunks", {livestate::trunkJson(trunk, kAt + 3)}},
                    {"outbox", {{"calls", 3}, {"recordings", 1}}}})
                  ->status,
              200);
    const auto told = stream.waitFor([](const json &event) { return hasTrunks(event, "talking"); });
    ASSERT_TRUE(told);
    EXPECT_EQ((*siteIn(*told, "Recife"))["calls_waiting"], 3);
    EXPECT_EQ((*siteIn(*told, "Recife"))["silent"], false);
    for (const char *line : {"e1logger_archive_site_silent{site=\"Recife\"} 0\n",
                             "e1logger_archive_site_calls_waiting{site=\"Recife\"} 3\n",
                             "e1logger_archive_site_trunks_in_alarm{site=\"Recife\"} 1\n",
                             "e1logger_archive_site_channels_in_use{site=\"Recife\"} 1\n"})
        EXPECT_TRUE(otherMetricsHold(line)) << line;

    // A change alone, merged: the other server tells the trunk whole.
    const std::uint64_t seen = trunk.version();
    trunk.lineSignal(kAt + 10, 0, 3, 0b1001);
    ASSERT_EQ(feed({{"trunks", {livestate::trunkJson(trunk, kAt + 10, seen)}}})->status, 200);
    const auto change =
        stream.waitFor([](const json &event) { return hasTrunks(event, "clearing"); });
    ASSERT_TRUE(change);
    EXPECT_EQ((*siteIn(*change, "Recife"))["trunks"][0]["channels"].size(), 30u);
}

// The site's feeds reach one server, then the other, as a proxy spreads
// them: each merges into what the database keeps, not into what it heard.
TEST_F(LiveServers, FeedsToBothServersMergeIntoOneState)
{
    LiveStream stream(client(), user_);
    ASSERT_EQ(stream.status(), 200);
    livestate::Trunk trunk = trunkWithACall();
    ASSERT_EQ(
        feed({{"snapshot", true}, {"trunks", {livestate::trunkJson(trunk, kAt + 3)}}})->status,
        200);
    const std::uint64_t seen = trunk.version();
    trunk.lineSignal(kAt + 10, 0, 3, 0b1001);
    const auto update = other_->client().Post(
        "/api/sites/live", site_,
        json{{"trunks", {livestate::trunkJson(trunk, kAt + 10, seen)}}}.dump(), "application/json");
    ASSERT_TRUE(update);
    ASSERT_EQ(update->status, 200) << update->body;
    const auto change =
        stream.waitFor([](const json &event) { return hasTrunks(event, "clearing"); });
    ASSERT_TRUE(change);
    const json &merged = (*siteIn(*change, "Recife"))["trunks"][0];
    EXPECT_EQ(merged["channels"].size(), 30u);
    EXPECT_EQ(merged["name"], "Placa 1");
    EXPECT_EQ(count("SELECT count(*) FROM live_trunks WHERE site = 'Recife' AND "
                    "jsonb_array_length(state->'channels') = 30 AND "
                    "state->'channels'->2->>'state' = 'clearing'"),
              1);
}

// The server the feed reached hears its own notification too, at once or
// late: the change is told to its streams once.
TEST_F(LiveServers, AChangeIsToldOnceWhereTheFeedCame)
{
    LiveStream stream(client(), user_);
    ASSERT_TRUE(stream.waitFor([](const json &event) { return event["whole"] == true; }));
    ASSERT_EQ(feed({{"snapshot", true}, {"trunks", {livestate::trunkJson(trunkWithACall(), kAt)}}})
                  ->status,
              200);
    ASSERT_TRUE(stream.waitFor([](const json &event) { return hasTrunks(event, "talking"); }));
    const auto toldOfRecife = [&] {
        int told = 0;
        for (const json &event : stream.events())
            told += event["whole"] == false && siteIn(event, "Recife") ? 1 : 0;
        return told;
    };
    // Time for the notification to come back, and be read, many times over.
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(toldOfRecife(), 1);
    // The site named again, as a notification that comes late: it is read
    // back as it is, and nothing is told.
    database_.execute("NOTIFY e1archive_live, 'Recife'");
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(toldOfRecife(), 1);
}

TEST_F(LiveServers, AListenerCutOffReadsEverySiteAgainAndListensAgain)
{
    LiveStream stream(other_->client(), user_);
    ASSERT_TRUE(stream.waitFor([](const json &event) { return event["whole"] == true; }));
    livestate::Trunk trunk = trunkWithACall();
    ASSERT_EQ(feed({{"snapshot", true}, {"trunks", {livestate::trunkJson(trunk, kAt)}}})->status,
              200);
    ASSERT_TRUE(stream.waitFor([](const json &event) { return hasTrunks(event, "talking"); }));

    // A change no server was told of, as one made while a listener is
    // away: only reading every site again finds it.
    database_.execute("UPDATE live_trunks SET state = jsonb_set(state, '{channels,2,state}', "
                      "'\"clearing\"') WHERE site = 'Recife'");
    database_.execute("UPDATE site_contact SET last_contact = clock_timestamp() "
                      "WHERE site = 'Recife'");
    ASSERT_EQ(endListeners(), 2);
    ASSERT_TRUE(stream.waitFor([](const json &event) { return hasTrunks(event, "clearing"); }));

    // And listens again: the next feed is heard.
    const std::uint64_t seen = trunk.version();
    trunk.lineSignal(kAt + 10, 0, 3, 0b1001);
    trunk.lineSignal(kAt + 11, 1, 3, 0b1001);
    trunk.lineSignal(kAt + 12, 0, 3, 0b1001);
    ASSERT_EQ(feed({{"trunks", {livestate::trunkJson(trunk, kAt + 12, seen)}}})->status, 200);
    EXPECT_TRUE(stream.waitFor([](const json &event) {
        const json *site = siteIn(event, "Recife");
        return site && !(*site)["trunks"].empty() &&
               (*site)["trunks"][0]["channels"][2]["state"] != "clearing";
    }));
    EXPECT_EQ(count("SELECT count(*) FROM pg_stat_activity WHERE application_name = "
                    "'e1archive live view' AND datname = current_database()"),
              2);
}

// Silence follows the site's last contact, whichever server it reached:
// its feed, then its alarms.
TEST_F(LiveServers, ASiteHeardThroughOneServerIsNotSilentAtTheOther)
{
    ASSERT_EQ(feed({{"trunks", json::array()}})->status, 200);
    EXPECT_TRUE(otherMetricsHold("e1logger_archive_site_silent{site=\"Recife\"} 0\n"));
    const int contact =
        count("SELECT floor(extract(epoch FROM last_contact))::integer FROM site_contact");
    EXPECT_TRUE(
        otherMetricsHold("e1logger_archive_site_last_contact_timestamp_seconds{site=\"Recife\"} " +
                         std::to_string(contact)));
    std::this_thread::sleep_for(2500ms);
    EXPECT_TRUE(otherMetricsHold("e1logger_archive_site_silent{site=\"Recife\"} 1\n"));

    const json alarms = {{"alarms",
                          {{{"id", 1},
                            {"trunk", 1},
                            {"span", 1},
                            {"kind", "ais"},
                            {"start", "2026-12-14T09:00:00.000Z"},
                            {"end", nullptr}}}}};
    ASSERT_EQ(client().Post("/api/sites/alarms", site_, alarms.dump(), "application/json")->status,
              200);
    LiveStream stream(other_->client(), user_);
    const auto first = stream.waitFor([](const json &event) {
        const json *site = siteIn(event, "Recife");
        return site && (*site)["silent"] == false;
    });
    EXPECT_TRUE(first);
    EXPECT_TRUE(otherMetricsHold("e1logger_archive_site_silent{site=\"Recife\"} 0\n"));
}

} // namespace
