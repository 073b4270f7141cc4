// SPDX-License-Identifier: Apache-2.0
// Many sites' trunks changing at once, each site's live feed (the sender's
// LiveFeed) sending to an archive in the same process, and the page's
// stream of them (/api/live) read as the page reads it: how long after a
// channel changed at its site the stream tells it.

#include "archive/accounts.h"
#include "archive/database.h"
#include "archive/schema.h"
#include "archive/server.h"
#include "archivesender/livefeed.h"
#include "livestate/statusjson.h"

#include "callrecord/utctime.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// The user is deleted and added again at each start, so the login below matches this password
// whatever an earlier run left.
constexpr const char *kUser = "live-bench";
constexpr const char *kPassword = "live-bench-password";

// Microseconds since the epoch by the system clock, not the steady one: the lag is taken against
// the "since" times in the events, which are UTC times of day.
calls::Time now()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Counts from 1 for index 0. The prefix has to match the LIKE patterns in main that delete an
// earlier run's rows.
std::string siteName(int index)
{
    return "Live bench " + std::to_string(index + 1);
}

// What the stream told: each channel's newest change seen, and how long
// after it happened it was told.
struct Seen
{
    // Guards newest and lags. The two counters are atomic and are changed outside it.
    std::mutex mutex;
    std::map<std::pair<std::string, int>, calls::Time> newest;
    std::vector<double> lags;
    std::atomic<std::int64_t> bytes = 0;
    std::atomic<std::int64_t> events = 0;

    // Runs on the stream's thread for each event's data. It walks every channel in the event and
    // adds one lag for each channel whose "since" is newer than the newest seen for that site and
    // channel.
    void take(const std::string &data)
    {
        // Parses without exceptions: text that is not JSON gives a discarded value, which is no
        // object and is dropped by the next test.
        const json event = json::parse(data, nullptr, false);
        if (!event.is_object())
            return;
        // Taken once, before waiting for the lock, so every channel in the event is measured
        // against the same arrival.
        const calls::Time arrived = now();
        ++events;
        const std::lock_guard lock(mutex);
        for (const json &site : event["sites"])
            for (const json &trunk : site["trunks"])
                for (const json &channel : trunk["channels"]) {
                    const auto since = calls::parseUtc(channel["since"].get<std::string>());
                    if (!since)
                        continue;
                    // A channel not seen before starts at 0, the epoch, so its first real time
                    // counts as newer.
                    calls::Time &known =
                        newest[{site["site"].get<std::string>(), channel["channel"].get<int>()}];
                    // An event may carry channels that have not changed since the last one.
                    // Counting them again would add lags that grow with the time the channel stays
                    // as it is.
                    if (*since <= known)
                        continue;
                    known = *since;
                    // A change at 10.00 s told at 10.25 s adds 0.25.
                    lags.push_back(calls::inSeconds(arrived - *since));
                }
    }
};

} // namespace

// Runs the archive's server, the stream's reader and the sites' feeds in one process, so one clock
// times both ends. The main thread makes the changes and is the only one that touches the trunks.
int main(int argc, char **argv)
{
    std::string connection;
    int sites = 50;
    double seconds = 30;
    double changesPerSecond = 10;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--database" && i + 1 < argc)
            connection = argv[++i];
        else if (arg == "--sites" && i + 1 < argc)
            sites = std::atoi(argv[++i]);
        else if (arg == "--seconds" && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (arg == "--changes" && i + 1 < argc)
            changesPerSecond = std::atof(argv[++i]);
        else
            connection.clear(), i = argc;
    }
    // An unknown option, or one without its value, has cleared the connection. atoi and atof give
    // 0 for text that is no number, so such values are refused here too.
    if (connection.empty() || sites < 1 || seconds <= 0 || changesPerSecond <= 0) {
        std::fprintf(stderr, "usage: live_bench --database CONNECTION [--sites 50] [--seconds 30] "
                             "[--changes 10 (a site's, a second)]\n");
        return 2;
    }

    archive::Database database(connection);
    database.transact([](pqxx::work &work) {
        archive::schema::bringUpToDate(work, archive::schema::upgrades());
    });
    std::vector<std::string> tokens;
    // Clears an earlier run's rows and makes the sites anew in one transaction. tokens[i] is the
    // token of siteName(i), which the feeds rely on below.
    database.transact([&](pqxx::work &work) {
        work.exec("DELETE FROM live_trunks WHERE site LIKE 'Live bench %'");
        work.exec("DELETE FROM site_contact WHERE site LIKE 'Live bench %'");
        work.exec("DELETE FROM sites WHERE name LIKE 'Live bench %'");
        work.exec_params("DELETE FROM users WHERE name = $1", kUser);
        archive::addUser(work, {kUser, archive::Role::Viewer}, kPassword);
        for (int i = 0; i < sites; ++i)
            tokens.push_back(archive::addSite(work, siteName(i)));
    });
    archive::ServerSettings settings;
    settings.recordings = std::filesystem::temp_directory_path();
    // The sites come from one loopback address here, each from its own in
    // the field (or through the trusted proxy, counted in the whole only).
    settings.connections.connectionsPerAddress = settings.connections.connections;
    archive::Server server(database, settings);
    // Binds before the serving thread starts, so the port is known to the clients made below.
    const int port = server.bindToAnyPort("127.0.0.1");
    std::thread serving([&] { server.run(); });

    httplib::Client client("127.0.0.1", port);
    const auto login =
        client.Post("/login", httplib::Params{{"user", kUser}, {"password", kPassword}});
    const std::string cookie = login ? login->get_header_value("Set-Cookie") : "";
    // Keeps the cookie's name and value and drops its attributes after the first semicolon.
    // Without a semicolon, find gives npos and the whole text is kept.
    const httplib::Headers session = {{"Cookie", cookie.substr(0, cookie.find(';'))}};

    // The page's stream, read on a thread of its own.
    Seen seen;
    std::atomic<bool> stopping = false;
    httplib::Client streamClient("127.0.0.1", port);
    std::thread stream([&] {
        // Holds bytes that do not yet make a whole event. A chunk may end in the middle of an
        // event or bring several, so only blocks closed by a blank line are taken out, and the
        // rest waits for the next chunk.
        std::string pending;
        streamClient.Get("/api/live", session, [&](const char *data, std::size_t size) {
            seen.bytes += static_cast<std::int64_t>(size);
            pending.append(data, size);
            for (auto end = pending.find("\n\n"); end != std::string::npos;
                 end = pending.find("\n\n")) {
                const std::string block = pending.substr(0, end);
                pending.erase(0, end + 2);
                const auto data = block.find("data: ");
                // The 6 skips the length of "data: ". A block without that field is passed over.
                if (data != std::string::npos)
                    seen.take(block.substr(data + 6));
            }
            // Returning false ends the request, but this is asked only when data arrives, so the
            // end of main also calls stop on the client.
            return !stopping;
        });
    });

    // Each site's trunk, changed at random channels, its changes fed to its
    // own live feed.
    std::vector<std::unique_ptr<archivesender::LiveFeed>> feeds;
    std::vector<livestate::Trunk> trunks;
    // The trunk version last handed to each site's feed, 0 before the first.
    std::vector<std::uint64_t> told(static_cast<std::size_t>(sites), 0);
    for (int i = 0; i < sites; ++i) {
        archivesender::LiveFeedSettings feed;
        feed.url = archivesender::parseArchiveUrl("http://127.0.0.1:" + std::to_string(port));
        feed.token = tokens[static_cast<std::size_t>(i)];
        feeds.push_back(std::make_unique<archivesender::LiveFeed>(feed));
        trunks.emplace_back(1, "Placa 1");
    }
    // A fixed seed, so each run picks the same sequence of channels.
    std::mt19937 random(1);
    const auto began = std::chrono::steady_clock::now();
    // The time between two changes over all sites: 10 changes a second at 50 sites is 500 a
    // second, one every 2 ms.
    const auto step = std::chrono::duration<double>(1.0 / (changesPerSecond * sites));
    std::int64_t changes = 0;
    // The next moment is counted from the one before, not from the present, so a pass that runs
    // late is followed by passes without sleep until the pace is caught up.
    for (auto next = began;
         std::chrono::steady_clock::now() - began < std::chrono::duration<double>(seconds);
         next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(step)) {
        std::this_thread::sleep_until(next);
        // Takes the sites in turn, so each gets an equal share of the changes.
        const auto site = static_cast<std::size_t>(changes % sites);
        livestate::Trunk &trunk = trunks[site];
        const int channel = 1 + static_cast<int>(random() % 30);
        // The signal sent depends on the channel's present state, so a free channel and one in use
        // are given different bits.
        const bool busy = trunk.channel(channel).state != livestate::ChannelState::Free;
        trunk.lineSignal(now(), 0, channel, busy ? 0b1001 : 0b0001);
        // The JSON is built against the version told before, so told may move on to the present
        // version only afterwards.
        feeds[site]->update(livestate::trunkJson(trunk, now(), told[site]));
        told[site] = trunk.version();
        ++changes;
    }
    // Leaves the last changes time to pass through the feeds and the stream before anything is
    // stopped.
    std::this_thread::sleep_for(2s);
    std::uint64_t requests = 0;
    // Has to be read before feeds.clear() destroys the feeds.
    for (const auto &feed : feeds)
        requests += feed->statesSent();
    // The feeds end while the server still answers. The stream's thread is joined before its
    // results are read, and the serving thread after the server is told to stop; a std::thread
    // destroyed unjoined would end the program.
    feeds.clear();
    stopping = true;
    streamClient.stop();
    stream.join();
    server.stop();
    serving.join();

    std::vector<double> lags = seen.lags;
    std::sort(lags.begin(), lags.end());
    // Also guards the lookup below, where size() - 1 would wrap around on an empty list.
    if (lags.empty()) {
        std::fprintf(stderr, "live_bench: the stream told no change\n");
        return 1;
    }
    // Picks from the sorted lags: of 200, the share 0.5 gives index 100 and 0.99 gives index 198.
    // The min keeps a share of 1 on the last one.
    const auto at = [&](double share) {
        return lags[std::min(lags.size() - 1, static_cast<std::size_t>(share * lags.size()))];
    };
    const auto late = std::count_if(lags.begin(), lags.end(), [](double lag) { return lag > 1.0; });
    std::printf("sites: %d, %.0f s, %lld changes (%.0f a second), %llu feed requests "
                "(%.1f a second a site)\n",
                sites, seconds, static_cast<long long>(changes),
                static_cast<double>(changes) / seconds, static_cast<unsigned long long>(requests),
                static_cast<double>(requests) / seconds / sites);
    std::printf("stream: %lld events, %.1f MB; changes told: %zu\n",
                static_cast<long long>(seen.events.load()),
                static_cast<double>(seen.bytes.load()) / 1e6, lags.size());
    std::printf("from the change at the site to the stream: median %.0f ms, 99th percentile "
                "%.0f ms, max %.0f ms; over 1 s: %lld\n",
                at(0.5) * 1000, at(0.99) * 1000, lags.back() * 1000, static_cast<long long>(late));
    return 0;
}
