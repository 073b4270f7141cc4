// SPDX-License-Identifier: Apache-2.0
// Fills an archive database with ten million calls of six sites (or goes
// on filling one left half-way), then times what a supervisor waits for:
// the first page of a search by part of a number through the archive's
// HTTP API, side by side with the same search made by a full scan (the
// database told not to use its indexes).

#include "benchcalls.h"
#include "runtimes.h"

#include "archive/accounts.h"
#include "archive/database.h"
#include "archive/schema.h"
#include "archive/server.h"
#include "callrecord/utctime.h"
#include "callstore/storedcall.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using bench::Clock;
using bench::millisecondsSince;
using bench::Timing;

constexpr std::int64_t kDefaultCalls = 10'000'000;
// Calls per transaction while filling.
constexpr std::int64_t kFillSlice = 500'000;
constexpr int kRuns = 5;
constexpr int kPage = 50;

std::int64_t archivedCalls(archive::Database &database)
{
    return database.transact(
        [](pqxx::work &work) { return work.exec("SELECT count(*) FROM calls")[0][0].as<long>(); });
}

// Text for COPY: nullptr is NULL.
const char *orNull(const std::string &text, bool present = true)
{
    return present ? text.c_str() : nullptr;
}

void fill(archive::Database &database, std::int64_t total)
{
    std::int64_t next = archivedCalls(database);
    if (next >= total)
        return;
    database.transact([](pqxx::work &work) {
        std::set<std::string> sites;
        for (std::int64_t i = 0; sites.size() < bench::kSites; ++i)
            sites.insert(bench::benchCall(i, kDefaultCalls).site);
        for (const std::string &site : sites)
            work.exec_params("INSERT INTO sites (name, token_sha256) VALUES ($1, $2) "
                             "ON CONFLICT DO NOTHING",
                             site, "bench-" + site);
    });
    std::printf("Filling the archive from call %lld to %lld\n", static_cast<long long>(next),
                static_cast<long long>(total));
    const auto start = Clock::now();
    const std::int64_t first = next;
    const std::vector<std::string> columns = {"id",
                                              "site",
                                              "board",
                                              "port",
                                              "channel",
                                              "direction",
                                              "start",
                                              "answer",
                                              "\"end\"",
                                              "duration",
                                              "ani",
                                              "ani_restricted",
                                              "dnis",
                                              "category",
                                              "result",
                                              "answered",
                                              "recording",
                                              "recording_sha256",
                                              "recording_received"};
    while (next < total) {
        const std::int64_t end = std::min(total, next + kFillSlice);
        database.transact([&](pqxx::work &work) {
            pqxx::stream_to stream(work, "calls", columns);
            for (; next < end; ++next) {
                const bench::BenchCall made = bench::benchCall(next, total);
                const calls::CallRecord &call = made.call;
                // A store's ids follow the seizure, to the millisecond.
                const std::string id =
                    std::to_string(call.seizure / calls::milliseconds(1) * 1000 + next % 1000);
                const std::string board = std::to_string(call.board);
                const std::string port = std::to_string(call.port);
                const std::string channel = std::to_string(call.channel);
                const std::string seizure = calls::formatUtc(call.seizure);
                const std::string answer = call.answer ? calls::formatUtc(*call.answer) : "";
                const std::string ended = call.end ? calls::formatUtc(*call.end) : "";
                const std::string duration = std::to_string(calls::durationSeconds(call));
                const std::string category = std::to_string(call.category.value_or(0));
                const std::string result = std::to_string(call.bSignal.value_or(0));
                const bool recorded = !call.recording.empty();
                stream << std::make_tuple(
                    id.c_str(), made.site.c_str(), board.c_str(), port.c_str(), channel.c_str(),
                    calls::directionName(call.direction), seizure.c_str(),
                    orNull(answer, call.answer.has_value()), orNull(ended, call.end.has_value()),
                    duration.c_str(), call.callingNumber.c_str(),
                    call.callingNumberRestricted ? "1" : "0", call.dialledNumber.c_str(),
                    orNull(category, call.category.has_value()),
                    orNull(result, call.bSignal.has_value()), call.answered() ? "1" : "0",
                    orNull(call.recording, recorded),
                    recorded ? "0000000000000000000000000000000000000000000000000000000000000000"
                             : nullptr,
                    orNull(seizure, recorded));
            }
            stream.complete();
        });
        std::printf("\r%lld calls, %.0f calls/s   ", static_cast<long long>(next),
                    static_cast<double>(next - first) / (millisecondsSince(start) / 1000));
        std::fflush(stdout);
    }
    database.transact([](pqxx::work &work) { work.exec("ANALYZE calls"); });
    std::printf("\nFilled in %.0f s\n", millisecondsSince(start) / 1000);
}

} // namespace

int main(int argc, char **argv)
{
    std::string connection;
    std::int64_t total = kDefaultCalls;
    std::vector<std::string> numbers;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--database" && i + 1 < argc)
            connection = argv[++i];
        else if (arg == "--calls" && i + 1 < argc)
            total = std::atoll(argv[++i]);
        else if (arg == "--number" && i + 1 < argc)
            numbers.push_back(argv[++i]);
        else
            connection.clear(), i = argc;
    }
    if (connection.empty()) {
        std::fprintf(stderr, "usage: archive_bench --database CONNECTION [--calls N] "
                             "[--number DIGITS]...\n");
        return 2;
    }
    if (numbers.empty())
        numbers = {"4130034967", "5550123", "2345", "119"};

    archive::Database database(connection);
    database.transact([](pqxx::work &work) {
        archive::schema::bringUpToDate(work, archive::schema::upgrades());
    });
    fill(database, total);
    database.transact([](pqxx::work &work) {
        work.exec("DELETE FROM users WHERE name = 'bench'");
        archive::addUser(work, {"bench", archive::Role::Viewer}, "bench-password");
    });

    archive::ServerSettings settings;
    settings.recordings = std::filesystem::temp_directory_path();
    archive::Server server(database, settings);
    const int port = server.bindToAnyPort("127.0.0.1");
    std::thread serving([&] { server.run(); });
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(std::chrono::minutes(5));
    const auto login =
        client.Post("/login", httplib::Params{{"user", "bench"}, {"password", "bench-password"}});
    const std::string cookie = login ? login->get_header_value("Set-Cookie") : "";
    const httplib::Headers session = {{"Cookie", cookie.substr(0, cookie.find(';'))}};

    std::printf("archive of %lld calls; first page of %d, newest first\n",
                static_cast<long long>(archivedCalls(database)), kPage);
    for (const std::string &number : numbers) {
        const Timing api = bench::timeRuns(
            [&] {
                const auto answer = client.Get(
                    "/api/calls?number=" + number + "&limit=" + std::to_string(kPage), session);
                if (!answer || answer->status != 200) {
                    std::fprintf(stderr, "archive_bench: the search failed: %s\n",
                                 answer ? answer->body.c_str()
                                        : httplib::to_string(answer.error()).c_str());
                    std::exit(1);
                }
                return nlohmann::json::parse(answer->body)["calls"].size();
            },
            kRuns);
        // The scan checks each call for the part and nothing more.
        const Timing scan = bench::timeRuns(
            [&] {
                return database.transact([&](pqxx::work &work) {
                    work.exec("SET LOCAL enable_indexscan = off");
                    work.exec("SET LOCAL enable_bitmapscan = off");
                    return work
                        .exec_params("SELECT archive_id FROM calls "
                                     "WHERE strpos(ani || ' ' || dnis, $1) > 0 "
                                     "ORDER BY start DESC, archive_id DESC LIMIT $2",
                                     number, kPage)
                        .size();
                });
            },
            1);
        std::printf("number %s: %zu calls, API first %.1f ms, median %.1f ms; full scan %.0f ms\n",
                    number.c_str(), api.rows, api.first, api.median, scan.first);
    }
    server.stop();
    serving.join();
    return 0;
}
