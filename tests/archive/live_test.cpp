// SPDX-License-Identifier: Apache-2.0
// The trunks right now at the archive: a site's live feed merged and kept,
// the page's stream of it (Server-Sent Events), bounded; a silent site;
// the sites' alarms; /metrics for a scraper, read by promtool.
#include "livestream.h"
#include "serverfixture.h"

#include "livestate/statusjson.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

class LiveTest : public ServerFixture
{
protected:
    void SetUp() override
    {
        // Both limits are small so that a test can reach them: a site is silent after 2 seconds,
        // and a third stream is one too many. They are set before ServerFixture::SetUp, so that
        // the server starts with them.
        settings_.siteSilence = 2s;
        settings_.liveStreams = 2;
        ServerFixture::SetUp();
        site_ = addSite("Recife");
        user_ = signIn("vera", archive::Role::Viewer);
    }
    httplib::Result feed(const json &body)
    {
        return client().Post("/api/sites/live", site_, body.dump(), "application/json");
    }

    httplib::Headers site_;
    httplib::Headers user_;
};

TEST_F(LiveTest, ASitesFeedReachesTheStreamMerged)
{
    LiveStream stream(client(), user_);
    ASSERT_EQ(stream.status(), 200);
    // Waiting for the whole state before the feed is sent makes sure that what comes next is told
    // on a stream already open, and not as part of its first event.
    ASSERT_TRUE(stream.waitFor([](const json &event) { return event["whole"] == true; }));

    livestate::Trunk trunk = trunkWithACall();
    const auto snapshot = feed({{"snapshot", true},
                                {"trunks", {livestate::trunkJson(trunk, kAt + 3)}},
                                {"outbox", {{"calls", 3}, {"recordings", 1}}}});
    ASSERT_TRUE(snapshot);
    ASSERT_EQ(snapshot->status, 200) << snapshot->body;
    // An event may leave Recife out, or tell it while it has no trunks yet, so both are checked
    // before the trunks are looked into.
    const auto told = stream.waitFor([](const json &event) {
        const json *site = siteIn(event, "Recife");
        return site && !(*site)["trunks"].empty();
    });
    ASSERT_TRUE(told);
    const json &site = *siteIn(*told, "Recife");
    EXPECT_EQ(site["silent"], false);
    EXPECT_EQ(site["calls_waiting"], 3);
    EXPECT_EQ(site["trunks"][0]["channels"][2]["state"], "talking");

    // A change goes alone; the archive merges it into what it keeps, and
    // the stream tells the trunk whole.
    const std::uint64_t seen = trunk.version();
    // Channel 3 is at index 2 in the JSON, as channels count from 1 and the list from 0. These
    // line bits take it from talking to clearing.
    trunk.lineSignal(kAt + 10, 0, 3, 0b1001);
    const json update = livestate::trunkJson(trunk, kAt + 10, seen);
    ASSERT_EQ(update["channels"].size(), 1u);
    ASSERT_EQ(feed({{"trunks", {update}}})->status, 200);
    const auto change = stream.waitFor([](const json &event) {
        const json *site = siteIn(event, "Recife");
        return site && !(*site)["trunks"].empty() &&
               (*site)["trunks"][0]["channels"][2]["state"] == "clearing";
    });
    ASSERT_TRUE(change);
    EXPECT_EQ((*siteIn(*change, "Recife"))["trunks"][0]["channels"].size(), 30u);
    // The merged state has to be in the table too, as that is what remains when the server is
    // started again.
    EXPECT_EQ(count("SELECT count(*) FROM live_trunks WHERE site = 'Recife' AND "
                    "state->'channels'->2->>'state' = 'clearing'"),
              1);
}

TEST_F(LiveTest, ASnapshotReplacesWhatTheSiteHad)
{
    livestate::Trunk one(1, "Placa 1");
    livestate::Trunk two(2, "Placa 2");
    ASSERT_EQ(feed({{"snapshot", true},
                    {"trunks", {livestate::trunkJson(one, kAt), livestate::trunkJson(two, kAt)}}})
                  ->status,
              200);
    // Trunk 1 is missing from the second snapshot and so must go. Without "snapshot" the feed
    // would be merged into what is kept, and both trunks would stay.
    ASSERT_EQ(feed({{"snapshot", true}, {"trunks", {livestate::trunkJson(two, kAt)}}})->status,
              200);
    EXPECT_EQ(count("SELECT count(*) FROM live_trunks WHERE site = 'Recife'"), 1);
    // And is there for a server started again.
    stopServing();
    serveAgain();
    LiveStream stream(client(), user_);
    const auto first = stream.waitFor([](const json &event) { return event["whole"] == true; });
    ASSERT_TRUE(first);
    const json *site = siteIn(*first, "Recife");
    ASSERT_NE(site, nullptr);
    ASSERT_EQ((*site)["trunks"].size(), 1u);
    EXPECT_EQ((*site)["trunks"][0]["trunk"], 2);
}

TEST_F(LiveTest, ASiteNotHeardShowsAsSilentWithItsLastContact)
{
    // A feed with no trunks is still a contact, and enough for the site not to be silent.
    // json::array() is written out because empty braces would not make a list.
    ASSERT_EQ(feed({{"trunks", json::array()}})->status, 200);
    {
        LiveStream stream(client(), user_);
        const auto first = stream.waitFor([](const json &event) { return event["whole"] == true; });
        ASSERT_TRUE(first);
        EXPECT_EQ((*siteIn(*first, "Recife"))["silent"], false);
    }
    addSite("Olinda");
    // Has to be longer than the 2 seconds of siteSilence; the other half second is a margin.
    std::this_thread::sleep_for(2500ms);
    LiveStream stream(client(), user_);
    const auto first = stream.waitFor([](const json &event) { return event["whole"] == true; });
    ASSERT_TRUE(first);
    const json *recife = siteIn(*first, "Recife");
    ASSERT_NE(recife, nullptr);
    EXPECT_EQ((*recife)["silent"], true);
    EXPECT_TRUE((*recife)["last_contact"].is_string());
}

TEST_F(LiveTest, StreamsAreBounded)
{
    // Both streams stay open until the test ends, which is what fills the limit of 2; one closed
    // before the third request would make room for it.
    LiveStream first(client(), user_);
    LiveStream second(client(), user_);
    ASSERT_EQ(first.status(), 200);
    ASSERT_EQ(second.status(), 200);
    // A plain request will do here, as a refusal is an ordinary answer that ends, which a stream
    // is not.
    const auto third = client().Get("/api/live", user_);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->status, 503);
    EXPECT_NE(third->body.find("as many live views as the archive serves are open"),
              std::string::npos);
}

// A viewer limited to sites is told of theirs only, in the stream and in
// the alarms listed, whatever the other sites do meanwhile.
TEST_F(LiveTest, AViewerOfSomeSitesIsToldOfTheirsOnly)
{
    const httplib::Headers olinda = addSite("Olinda");
    const httplib::Headers limited = signIn("rita", archive::Role::Viewer, {"Recife"});
    livestate::Trunk recife = trunkWithACall();
    // The two trunks are alike, so nothing but the site can tell them apart.
    livestate::Trunk other = trunkWithACall();
    ASSERT_EQ(feed({{"snapshot", true}, {"trunks", {livestate::trunkJson(recife, kAt)}}})->status,
              200);
    const auto olindaFeed = [&](const json &body) {
        return client().Post("/api/sites/live", olinda, body.dump(), "application/json");
    };
    ASSERT_EQ(
        olindaFeed({{"snapshot", true}, {"trunks", {livestate::trunkJson(other, kAt)}}})->status,
        200);

    LiveStream stream(client(), limited);
    const auto first = stream.waitFor([](const json &event) { return event["whole"] == true; });
    ASSERT_TRUE(first);
    ASSERT_EQ((*first)["sites"].size(), 1u) << *first;
    EXPECT_NE(siteIn(*first, "Recife"), nullptr);

    // Olinda's call ends, then Recife's: the viewer hears Recife's only.
    std::uint64_t seen = other.version();
    other.lineSignal(kAt + 10, 0, 3, 0b1001);
    ASSERT_EQ(olindaFeed({{"trunks", {livestate::trunkJson(other, kAt + 10, seen)}}})->status, 200);
    seen = recife.version();
    recife.lineSignal(kAt + 11, 0, 3, 0b1001);
    ASSERT_EQ(feed({{"trunks", {livestate::trunkJson(recife, kAt + 11, seen)}}})->status, 200);
    ASSERT_TRUE(stream.waitFor([](const json &event) {
        const json *site = siteIn(event, "Recife");
        return site && !(*site)["trunks"].empty() &&
               (*site)["trunks"][0]["channels"][2]["state"] == "clearing";
    }));
    for (const json &event : stream.events())
        EXPECT_EQ(siteIn(event, "Olinda"), nullptr) << event;

    // Olinda's alarms are listed to a viewer of every site, not to this one.
    const json alarms = {{"alarms",
                          {{{"id", 1},
                            {"trunk", 1},
                            {"span", 1},
                            {"kind", "ais"},
                            {"start", "2026-12-14T09:00:00.000Z"},
                            {"end", nullptr}}}}};
    ASSERT_EQ(client().Post("/api/sites/alarms", olinda, alarms.dump(), "application/json")->status,
              200);
    const auto everySite = client().Get("/api/alarms?site=Olinda", user_);
    ASSERT_EQ(everySite->status, 200);
    EXPECT_EQ(json::parse(everySite->body)["alarms"].size(), 1u);
    // The answer is 200 with an empty list and not an error, although the site has the alarm that
    // the other viewer was just given.
    const auto notTheirs = client().Get("/api/alarms?site=Olinda", limited);
    ASSERT_EQ(notTheirs->status, 200);
    EXPECT_TRUE(json::parse(notTheirs->body)["alarms"].empty()) << notTheirs->body;
}

struct BadFeed
{
    const char *name;
    const char *body;
    const char *error;
};

// Each error names the member by its path, with the index where it is in a list: trunks[0].name is
// the name of the first trunk. The texts are searched for within the message, so they may be a
// part of it.
const BadFeed kBadFeeds[] = {
    {"NotJson", "{", "the body is not JSON"},
    {"AMemberOfNoFeed", R"({"colour": 1})", "colour: is not a member of a live feed"},
    {"NegativeOutbox", R"({"outbox": {"calls": -1}})",
     "outbox.calls: must be an integer of at least 0"},
    {"TrunkWithoutAName", R"({"trunks": [{"trunk": 1}]})", "trunks[0].name: missing"},
};

// LiveTest's SetUp runs for each case as well, so the site is known to the archive and the body
// alone can be at fault.
class LiveFeedRefused : public LiveTest, public ::testing::WithParamInterface<BadFeed>
{
};

TEST_P(LiveFeedRefused, NamesWhatIsWrong)
{
    // Sent as text and not through feed(), which takes a JSON value: "{" could not be given to it.
    const auto answer =
        client().Post("/api/sites/live", site_, GetParam().body, "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400);
    EXPECT_NE(json::parse(answer->body)["error"].get<std::string>().find(GetParam().error),
              std::string::npos)
        << answer->body;
}

INSTANTIATE_TEST_SUITE_P(Bodies, LiveFeedRefused, ::testing::ValuesIn(kBadFeeds),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(LiveTest, ASitesAlarmsAreKeptOnceAndListedWithTheirDurations)
{
    json alarms = {{"alarms",
                    {{{"id", 7},
                      {"trunk", 1},
                      {"span", 2},
                      {"kind", "los"},
                      {"start", "2026-12-14T09:00:00.000Z"},
                      {"end", nullptr}}}},
                   {"error_counts",
                    {{{"id", 3},
                      {"trunk", 1},
                      {"span", 2},
                      {"quarter", "2026-12-14T09:00:00.000Z"},
                      {"crc_errors", 12},
                      {"slips", 1},
                      {"errored_seconds", 4},
                      {"severely_errored_seconds", 2},
                      {"unavailable_seconds", 0}}}}};
    auto answer = client().Post("/api/sites/alarms", site_, alarms.dump(), "application/json");
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200) << answer->body;
    // The ids are the ones the site gave. In nlohmann's braces {7} is a list of one, so the answer
    // has to hold lists and not bare numbers.
    EXPECT_EQ(json::parse(answer->body), (json{{"taken_alarms", {7}}, {"taken_counts", {3}}}));
    // The same alarm, by its id 7, now with an end: the row kept is brought up to date and no
    // other is added, hence the count of 1.
    alarms["alarms"][0]["end"] = "2026-12-14T09:01:30.000Z";
    ASSERT_EQ(client().Post("/api/sites/alarms", site_, alarms.dump(), "application/json")->status,
              200);
    EXPECT_EQ(count("SELECT count(*) FROM alarms"), 1);

    const auto listed = client().Get("/api/alarms?site=Recife&trunk=1", user_);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->status, 200) << listed->body;
    const json found = json::parse(listed->body);
    ASSERT_EQ(found["alarms"].size(), 1u);
    // From 09:00:00 to 09:01:30. The archive works this out, as the site sends no duration.
    EXPECT_EQ(found["alarms"][0]["seconds"], 90.0);
    EXPECT_EQ(found["alarms"][0]["kind"], "los");
    EXPECT_EQ(found["error_counts"][0]["crc_errors"], 12);

    // Span 2 was taken above; 3 is refused, and the message names the member at fault by its path.
    alarms["alarms"][0]["span"] = 3;
    answer = client().Post("/api/sites/alarms", site_, alarms.dump(), "application/json");
    EXPECT_EQ(answer->status, 400);
    EXPECT_NE(answer->body.find("alarms[0].span"), std::string::npos) << answer->body;
    EXPECT_EQ(client().Get("/api/alarms?site=Recife&trunk=x", user_)->status, 400);
}

TEST_F(LiveTest, MetricsAreInPrometheusTextFormatForAScraper)
{
    const httplib::Headers scraper = addScraper("prometheus");
    livestate::Trunk trunk = trunkWithACall();
    // A loss of frame, which leaves the call in progress (a loss of signal
    // would end it).
    trunk.alarm(kAt, 1, 128, true);
    ASSERT_EQ(feed({{"snapshot", true},
                    {"trunks", {livestate::trunkJson(trunk, kAt)}},
                    {"outbox", {{"calls", 5}, {"recordings", 2}}}})
                  ->status,
              200);
    const auto metrics = client().Get("/metrics", scraper);
    ASSERT_TRUE(metrics);
    ASSERT_EQ(metrics->status, 200);
    EXPECT_EQ(metrics->get_header_value("Content-Type"),
              "text/plain; version=0.0.4; charset=utf-8");
    const std::string &text = metrics->body;
    // The line end is part of each text, so that a 5 does not match a 50. The counter is 1 because
    // the feed above is the one request made to that route, and the trunk's single call gives one
    // channel in use.
    for (const char *line : {"e1logger_archive_site_silent{site=\"Recife\"} 0\n",
                             "e1logger_archive_site_calls_waiting{site=\"Recife\"} 5\n",
                             "e1logger_archive_site_recordings_waiting{site=\"Recife\"} 2\n",
                             "e1logger_archive_site_trunks_in_alarm{site=\"Recife\"} 1\n",
                             "e1logger_archive_site_channels_in_use{site=\"Recife\"} 1\n",
                             "e1logger_archive_requests_total{route=\"/api/sites/live\","
                             "status=\"200\"} 1\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
    const std::filesystem::path file = recordings_ / "metrics.txt";
    // The unnamed stream is closed at the end of the statement, so the text is in the file before
    // promtool reads it.
    std::ofstream(file) << text;
    // promtool has to be on the PATH: without it the shell's status is not 0, and the test fails
    // with the shell's own message.
    const std::string command = "promtool check metrics < " + file.string() + " 2>&1";
    FILE *check = popen(command.c_str(), "r");
    ASSERT_NE(check, nullptr);
    std::string said;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, check))
        said += buffer;
    EXPECT_EQ(pclose(check), 0) << said;
}

// A scraper limited to sites reads their figures only, and the archive's
// own.
TEST_F(LiveTest, AScraperOfSomeSitesReadsTheirFiguresOnly)
{
    addSite("Olinda");
    const httplib::Headers scraper = addScraper("olinda-prometheus", {"Olinda"});
    // Recife must have figures to show, or their absence from the answer would prove nothing.
    ASSERT_EQ(feed({{"snapshot", true},
                    {"trunks", {livestate::trunkJson(trunkWithACall(), kAt)}},
                    {"outbox", {{"calls", 5}}}})
                  ->status,
              200);
    const auto metrics = client().Get("/metrics", scraper);
    ASSERT_TRUE(metrics);
    ASSERT_EQ(metrics->status, 200);
    EXPECT_EQ(metrics->body.find("Recife"), std::string::npos) << metrics->body;
    // Counts the sites that this scraper may read, so it is 1 although the archive has two.
    EXPECT_NE(metrics->body.find("e1logger_archive_sites 1\n"), std::string::npos);
    // Olinda has not sent a feed at all, and that counts as silent.
    EXPECT_NE(metrics->body.find("e1logger_archive_site_silent{site=\"Olinda\"} 1\n"),
              std::string::npos)
        << metrics->body;
    // Requests are counted by route and not by site, so this figure is given although the feed was
    // Recife's.
    EXPECT_NE(metrics->body.find("e1logger_archive_requests_total{route=\"/api/sites/live\","),
              std::string::npos);
}

} // namespace
