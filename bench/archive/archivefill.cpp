// SPDX-License-Identifier: Apache-2.0
#include "archivefill.h"

#include "benchcalls.h"
#include "runtimes.h"

#include "archive/monthpartitions.h"
#include "archive/schema.h"
#include "archive/trafficrows.h"
#include "callrecord/utctime.h"
#include "callstore/storedcall.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace bench {

namespace {

// Calls per transaction while filling.
constexpr std::int64_t kFillSlice = 500'000;

// Text for COPY: nullptr is NULL.
const char *orNull(const std::string &text, bool present = true)
{
    // The result points into `text` itself, so the string must outlive it; copyCalls keeps each
    // one in a named local until its row is streamed. A text that is present but empty stays an
    // empty string, not NULL.
    return present ? text.c_str() : nullptr;
}

// Adds the sites that the calls name. The names come from making calls from number 0 on until
// kSites different ones have turned up, so the loop ends only if benchCall yields that many.
void addSites(archive::Database &database)
{
    database.transact([](pqxx::work &work) {
        std::set<std::string> sites;
        for (std::int64_t i = 0; sites.size() < kSites; ++i)
            sites.insert(benchCall(i, kArchiveCalls).site);
        // Sites a former run added are passed over by ON CONFLICT, so going on with a half-filled
        // archive can run this again.
        for (const std::string &site : sites)
            work.exec_params("INSERT INTO sites (name, token_sha256) VALUES ($1, $2) "
                             "ON CONFLICT DO NOTHING",
                             site, "bench-" + site);
    });
}

// The calls go straight into their months' partitions, made before them
// (the benchmark's calls are of 2026), as a server makes them ahead.
void makeMonths(archive::Database &database)
{
    database.transact([](pqxx::work &work) {
        std::vector<std::string> months;
        // Months below 10 need the leading zero: 3 gives "2026-03", 12 gives "2026-12".
        for (int month = 1; month <= 12; ++month)
            months.push_back((month < 10 ? "2026-0" : "2026-") + std::to_string(month));
        archive::makePartitionsForMonths(work, months);
        archive::makeMonthPartitions(work, std::chrono::duration_cast<std::chrono::microseconds>(
                                               std::chrono::system_clock::now().time_since_epoch())
                                               .count());
    });
}

// Writes the calls from `next` up to, but not including, `total`, one transaction for each slice.
// A run that is stopped loses at most the slice in hand, and what was committed is an unbroken run
// of call numbers, which is what lets fillArchive go on from a mere count.
void copyCalls(archive::Database &database, std::int64_t next, std::int64_t total)
{
    std::printf("Filling the archive from call %lld to %lld\n", static_cast<long long>(next),
                static_cast<long long>(total));
    const auto start = Clock::now();
    // `next` moves on with each row, so the starting point is kept for the rate: going on from
    // 4,000,000 and now at 5,000,000, only 1,000,000 calls are divided by the time taken.
    const std::int64_t first = next;
    // The order must match the tuple streamed below, value for value. "end" carries its own quotes
    // because it is a reserved word in PostgreSQL.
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
        // The last slice may be shorter: from 9,800,000 with a total of 10,000,000 it ends at
        // 10,000,000, not at 10,300,000.
        const std::int64_t end = std::min(total, next + kFillSlice);
        database.transact([&](pqxx::work &work) {
            pqxx::stream_to stream(work, "calls", columns);
            for (; next < end; ++next) {
                const BenchCall made = benchCall(next, total);
                const calls::CallRecord &call = made.call;
                // A store's ids follow the seizure, to the millisecond.
                const std::string id =
                    std::to_string(call.seizure / calls::milliseconds(1) * 1000 + next % 1000);
                const std::string board = std::to_string(call.board);
                const std::string port = std::to_string(call.port);
                const std::string channel = std::to_string(call.channel);
                const std::string seizure = calls::formatUtc(call.seizure);
                // The empty text for a missing answer or end, and the 0 for a missing category or
                // result below, are only placeholders: orNull goes by has_value() and sends NULL
                // instead.
                const std::string answer = call.answer ? calls::formatUtc(*call.answer) : "";
                const std::string ended = call.end ? calls::formatUtc(*call.end) : "";
                const std::string duration = std::to_string(calls::durationSeconds(call));
                const std::string category = std::to_string(call.category.value_or(0));
                const std::string result = std::to_string(call.bSignal.value_or(0));
                // Decides three columns together: the recording, its digest and its time of
                // receipt are all filled or all NULL. The time of receipt is simply the seizure's.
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
            // Ends the COPY and raises its errors while the transaction is still open, so a
            // refused row throws here.
            stream.complete();
        });
        std::printf("\r%lld calls, %.0f calls/s   ", static_cast<long long>(next),
                    static_cast<double>(next - first) / (millisecondsSince(start) / 1000));
        // The progress line returns to its start with no newline, so buffered output would hold it
        // back without this.
        std::fflush(stdout);
    }
    database.transact([](pqxx::work &work) { work.exec("ANALYZE calls"); });
    std::printf("\nFilled in %.0f s\n", millisecondsSince(start) / 1000);
}

// std::exit does not destroy the callers' locals, so this is called between transactions, not
// within one.
[[noreturn]] void refuse(const char *why)
{
    std::fprintf(stderr, "archive_bench: %s: fill a new database\n", why);
    std::exit(2);
}

} // namespace

std::int64_t archivedCalls(archive::Database &database)
{
    return database.transact(
        [](pqxx::work &work) { return work.exec("SELECT count(*) FROM calls")[0][0].as<long>(); });
}

// The order of the steps matters: the schema first, then sites and months, then the calls, and the
// quarter hours last, from all the calls. Traffic trunks already there mark an archive whose
// quarter hours exist; it is left as it is if it holds enough calls.
void fillArchive(archive::Database &database, std::int64_t total)
{
    database.transact([](pqxx::work &work) {
        archive::schema::bringUpToDate(work, archive::schema::upgrades());
    });
    if (!database.transact([](pqxx::work &work) { return archive::trafficTrunks(work); }).empty()) {
        if (archivedCalls(database) < total)
            refuse("the archive keeps its quarter hours already, and COPY would pass them by");
        return;
    }
    // COPY passes the quarter hours by; they are then built from the calls as
    // an archive from before them builds them when it is upgraded.
    addSites(database);
    makeMonths(database);
    // Call numbers start at 0, so the count is also the next number: with 3,000,000 calls kept,
    // copying goes on at number 3,000,000. With `total` reached, only the building remains.
    if (const std::int64_t next = archivedCalls(database); next < total)
        copyCalls(database, next, total);
    std::printf("Building the quarter hours from %lld calls, as an older archive's upgrade does\n",
                static_cast<long long>(archivedCalls(database)));
    std::fflush(stdout);
    const auto building = Clock::now();
    database.transact([](pqxx::work &work) { archive::buildTraffic(work); });
    const double seconds = millisecondsSince(building) / 1000;
    const auto megabytes = database.transact([](pqxx::work &work) {
        work.exec("ANALYZE");
        // The sizes include indexes and TOAST, and dividing by 1e6 gives decimal megabytes.
        const auto row = work.exec1("SELECT (pg_total_relation_size('traffic') + "
                                    "pg_total_relation_size('traffic_profiles') + "
                                    "pg_total_relation_size('traffic_trunks')) / 1e6, "
                                    "pg_database_size(current_database()) / 1e6");
        return std::pair(row[0].as<double>(), row[1].as<double>());
    });
    std::printf("Built in %.1f s: %.0f MB of quarter hours, %.0f MB in all\n", seconds,
                megabytes.first, megabytes.second);
}

} // namespace bench
