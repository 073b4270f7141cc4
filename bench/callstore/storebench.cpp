// SPDX-License-Identifier: Apache-2.0
// Fills a call store with ten million calls (or goes on filling one left
// half-way), then times the store's searches side by side with what SQL
// without the store's indexes would do: the number search against
// LIKE '%…%' over the table, keyset pages against OFFSET.

#include "benchcalls.h"
#include "runtimes.h"

#include "callrecord/utctime.h"
#include "callstore/callstore.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using bench::Clock;
using bench::millisecondsSince;
using bench::Timing;

constexpr std::int64_t kDefaultCalls = 10'000'000;
// Calls per transaction while filling.
constexpr std::int64_t kFillSlice = 50'000;
constexpr int kRuns = 5;
constexpr int kPage = 100;

// INT64_MAX lifts the cap that count applies when it is given a filter alone, so the result is the
// exact size of the store. The fill resumes from this figure and the searches derive their middle
// row from it.
std::int64_t storedCalls(const calls::CallStore &store)
{
    return store.count({}, INT64_MAX).calls;
}

// The number of calls stored doubles as the index of the next one to make, since benchCall draws a
// call from its index alone. This holds only for a store filled by this program and with the same
// total: the total sets the spacing of the calls over the year, so going on with another total
// would break the rising order of start times.
void fill(const std::filesystem::path &file, std::int64_t total)
{
    calls::CallStore store(file, calls::CallStore::OpenMode::CreateIfMissing);
    std::int64_t next = storedCalls(store);
    // A store that already holds the total or more is left as it is. A smaller --calls never
    // shrinks it, and the measurements then use the real count.
    if (next >= total)
        return;
    std::printf("Filling %s from call %lld to %lld\n", file.c_str(), static_cast<long long>(next),
                static_cast<long long>(total));
    const auto start = Clock::now();
    const std::int64_t first = next;
    while (next < total) {
        // The last slice may be short: from 9,980,000 of 10,000,000 it takes 20,000 calls instead
        // of 50,000.
        const std::int64_t end = std::min(total, next + kFillSlice);
        store.write([&] {
            // The lambda advances the outer counter itself, so once write returns, next equals end
            // and the outer loop goes on from there.
            for (; next < end; ++next) {
                const bench::BenchCall call = bench::benchCall(next, total);
                store.add(call.site, call.call);
            }
        });
        const double seconds = millisecondsSince(start) / 1000;
        // The rate leaves out calls stored by earlier runs: resumed at 4,000,000 and now at
        // 4,500,000 after 10 s, it shows 50,000 calls/s. The carriage return rewrites one line,
        // which needs the flush because no newline follows.
        std::printf("\r%lld calls, %.0f calls/s   ", static_cast<long long>(next),
                    static_cast<double>(next - first) / seconds);
        std::fflush(stdout);
    }
    std::printf("\nFilled in %.0f s\n", millisecondsSince(start) / 1000);
}

// The value a run returns is its number of rows, which ends up in the rows column of the table.
Timing timeRuns(const std::function<std::size_t()> &run, int runs = kRuns)
{
    return bench::timeRuns(run, runs);
}

// The yardstick: plain SQL over the calls table on a connection of its own.
class Yardstick
{
public:
    explicit Yardstick(const std::filesystem::path &file)
    {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            // SQLite hands back a connection even when opening fails, so the message can still be
            // read from it.
            std::fprintf(stderr, "storebench: %s\n", sqlite3_errmsg(db_));
            std::exit(1);
        }
        // A negative cache size counts KiB rather than pages, so this is 32 MiB whatever the page
        // size.
        sqlite3_exec(db_, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
    }
    // sqlite3_close refuses while a statement is open, so rows must finalize each statement before
    // it returns.
    ~Yardstick() { sqlite3_close(db_); }

    // Rows of a query with one text parameter (or none) and a number one,
    // the last of which is the id in `lastId`.
    std::size_t rows(const std::string &sql, const std::string &text, std::int64_t number,
                     std::int64_t *lastId = nullptr)
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "storebench: %s: %s\n", sql.c_str(), sqlite3_errmsg(db_));
            std::exit(1);
        }
        int index = 1;
        // The parameter count is the highest number used, so ?1 appearing twice in the LIKE query
        // still counts once. With two parameters the text goes to ?1 and the number to ?2; with
        // one, the text is ignored and the number goes to ?1.
        if (sqlite3_bind_parameter_count(statement) == 2)
            sqlite3_bind_text(statement, index++, text.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(statement, index, number);
        std::size_t count = 0;
        // Every row is stepped through, so the time covers producing the whole result and not just
        // the first row. The query must have the id as its first column when lastId is given; with
        // no rows, lastId keeps its old value.
        while (sqlite3_step(statement) == SQLITE_ROW) {
            ++count;
            if (lastId)
                *lastId = sqlite3_column_int64(statement, 0);
        }
        sqlite3_finalize(statement);
        return count;
    }

private:
    sqlite3 *db_ = nullptr;
};

// The cells must match the header that measure prints. Without a yardstick the last cell stays
// empty and its name is not used.
void printRow(const std::string &what, const Timing &store, const std::string &yardstickName,
              const Timing *yardstick)
{
    std::printf("| %s | %zu | %.2f | %.2f |", what.c_str(), store.rows, store.first, store.median);
    if (yardstick)
        std::printf(" %s: %.0f |\n", yardstickName.c_str(), yardstick->median);
    else
        std::printf(" |\n");
    std::fflush(stdout);
}

// Indexed by the value of SortColumn, so the names must stay in the order of that enum, with one
// for each value up to Duration.
const char *const kColumnNames[] = {"start",          "port",   "direction", "calling number",
                                    "dialled number", "result", "duration"};
// Gives the yardstick the SQL order that matches a sort column of the store. If the two differed,
// the row found by OFFSET would no longer lie in the middle of the store's own order.
std::string sortSql(calls::SortColumn column)
{
    switch (column) {
    case calls::SortColumn::Start:
        // Calls are added in the order of their start, so the id gives the same order as the start
        // time.
        return "id";
    case calls::SortColumn::Port:
        return "port";
    case calls::SortColumn::Direction:
        return "direction";
    case calls::SortColumn::CallingNumber:
        return "ani";
    case calls::SortColumn::DialledNumber:
        return "dnis";
    case calls::SortColumn::Result:
        // Calls without a result sort as if it were 0, so that they have a definite place among
        // the others.
        return "coalesce(result, 0)";
    case calls::SortColumn::Duration:
        break;
    }
    return "duration";
}

void measure(const std::filesystem::path &file)
{
    const calls::CallStore store(file, calls::CallStore::OpenMode::ReadOnly);
    Yardstick yardstick(file);
    const std::int64_t total = storedCalls(store);
    std::printf("\n%lld calls, %.2f GB with its WAL\n\n", static_cast<long long>(total),
                static_cast<double>(std::filesystem::file_size(file)) / 1e9);
    std::printf("| search (first %d, newest first unless said) | rows | store, first run (ms) | "
                "store, median of %d (ms) | yardstick, one run (ms) |\n|---|---|---|---|---|\n",
                kPage, kRuns);

    // Each run holds its own copy of the query, so changing the query afterwards, as the deep
    // pages do with the key, does not reach a run already made. The store is held by reference and
    // must outlive the run.
    const auto search = [&](calls::CallQuery query) {
        return [&store, query] { return store.search(query).size(); };
    };
    const auto numberQuery = [](const std::string &number) {
        calls::CallQuery query;
        query.filter.number = number;
        query.limit = kPage;
        return query;
    };

    // Number parts: from a call near the end (a frequent caller's number, a
    // piece of one), a common prefix, a part found nowhere, short parts.
    const bench::BenchCall late = bench::benchCall(total - 1000, total);
    std::string calling = late.call.callingNumber;
    // A restricted caller leaves the number empty, so this walks towards newer calls until one has
    // the ten digits the parts below are cut from. The first turn reads the same call again. The
    // number depends on the index alone; the total only moves the call in time.
    for (std::int64_t i = total - 1000; calling.size() < 10; ++i)
        calling = bench::benchCall(i, total).call.callingNumber;
    // Pairs of a row name and the digits to search. From 11987654321 the 7 digits are 9876543,
    // past the area code, and the 4 digits are 8765. The 12-digit part cannot match because the
    // generated numbers have at most 11 digits. The second pair is used again below as parts[1],
    // so it must keep its place.
    const std::vector<std::pair<std::string, std::string>> parts = {
        {"whole calling number " + calling, calling},
        {"7 digits inside a calling number", calling.substr(2, 7)},
        {"4 digits", calling.substr(3, 4)},
        {"common: 119", "119"},
        {"an extension, 2345", "2345"},
        {"found nowhere, 12 digits", "555123456789"},
        {"2 digits", "55"},
        {"1 digit", "7"},
    };
    // The leading % of the pattern keeps an ordinary index from helping, so the table is walked
    // from the newest id down. The walk stops at 100 matches: a common part ends early, while one
    // found nowhere reads every row. The column end is quoted because END is an SQL keyword.
    const std::string likeSql =
        std::string("SELECT id, site, start, answer, \"end\", duration, ani, "
                    "dnis, result, recording FROM calls WHERE ani LIKE ?1 "
                    "OR dnis LIKE ?1 ORDER BY id DESC LIMIT ?2");
    for (const auto &[name, part] : parts) {
        const Timing timing = timeRuns(search(numberQuery(part)));
        // A copy: clang 14 does not capture a structured binding.
        const std::string pattern = "%" + part + "%";
        const Timing scan = timeRuns([&] { return yardstick.rows(likeSql, pattern, kPage); }, 1);
        printRow("number: " + name, timing, "LIKE", &scan);
    }

    printRow("newest page", timeRuns(search(numberQuery(""))), "", nullptr);
    {
        calls::CallQuery day = numberQuery("");
        day.filter.from = calls::parseUtc("2026-07-01T00:00:00Z");
        day.filter.to = calls::parseUtc("2026-07-02T00:00:00Z");
        printRow("one day, 2026-07-01", timeRuns(search(day)), "", nullptr);
        calls::CallQuery port = numberQuery("");
        // Ports are numbered (board - 1) * 60 + channel, so 75 is channel 15 of board 2. Each site
        // has such a port, so the matches come from all six.
        port.filter.port = 75;
        printRow("port 75", timeRuns(search(port)), "", nullptr);
        calls::CallQuery site = numberQuery("");
        site.filter.site = "Curitiba";
        site.filter.answeredOnly = true;
        printRow("site Curitiba, answered", timeRuns(search(site)), "", nullptr);
    }

    // Deep pages: the key of the row in the middle of each order, found by
    // OFFSET (the yardstick), then the page after it by keyset.
    for (int c = 0; c <= static_cast<int>(calls::SortColumn::Duration); ++c) {
        const auto column = static_cast<calls::SortColumn>(c);
        for (const bool descending : {true, false}) {
            calls::CallQuery query = numberQuery("");
            query.sortBy = column;
            query.descending = descending;
            const std::string order = descending ? " DESC" : " ASC";
            const std::string name = std::string("by ") + kColumnNames[c] +
                                     (descending ? ", descending" : ", ascending");
            // Leaves out one first page only, that of the oldest calls by start.
            if (column != calls::SortColumn::Start || descending)
                printRow(name + ": first page", timeRuns(search(query)), "", nullptr);
            std::int64_t middleId = 0;
            // Must run before the key is built, as it fills middleId. With 10,000,000 calls it
            // skips 5,000,000 rows and returns one. The id as second sort key, in the same
            // direction, settles ties, so equal ports or durations still have one fixed middle
            // row.
            const Timing offset = timeRuns(
                [&] {
                    return yardstick.rows("SELECT id FROM calls ORDER BY " + sortSql(column) +
                                              order + ", id" + order + " LIMIT 1 OFFSET ?1",
                                          {}, total / 2, &middleId);
                },
                1);
            // The key is made from the row just found and for the same column the query sorts by.
            // The search can then start right after that row instead of counting its way there.
            query.after = calls::pageKey(*store.call(middleId), column);
            printRow(name + ": page at the middle", timeRuns(search(query)), "OFFSET", &offset);
        }
    }

    // A number part in another order: few matches are sorted, many are
    // looked for along the order's index.
    for (const auto &[name, part] :
         {std::pair<std::string, std::string>{"7 digits", parts[1].second},
          {"common: 119", "119"},
          {"2 digits", "55"}}) {
        calls::CallQuery query = numberQuery(part);
        query.sortBy = calls::SortColumn::Duration;
        printRow("number " + name + ", longest first", timeRuns(search(query)), "", nullptr);
    }

    for (const auto &[name, part] :
         {std::pair<std::string, std::string>{"7 digits", parts[1].second},
          {"common: 119", "119"}}) {
        calls::CallFilter filter;
        filter.number = part;
        // Counted once before the timing, to put the figure in the row's name, so the first timed
        // run is already the second count of this filter. The plus sign marks a count that stopped
        // at the cap.
        const auto counted = store.count(filter);
        printRow("count, number " + name + " (capped at 10 000): " + std::to_string(counted.calls) +
                     (counted.atLeast ? "+" : ""),
                 timeRuns([&] { return static_cast<std::size_t>(store.count(filter).calls); }), "",
                 nullptr);
    }
}

} // namespace

int main(int argc, char **argv)
{
    std::filesystem::path file = "/tmp/e1logger-bench/Chamadas.db";
    std::int64_t total = kDefaultCalls;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--store" && i + 1 < argc) {
            file = argv[++i];
        } else if (argument == "--calls" && i + 1 < argc) {
            total = std::atoll(argv[++i]);
        } else {
            // An option given last, without its value, also ends here.
            std::fprintf(stderr, "Usage: callstore_bench [--store FILE] [--calls N]\n");
            return 2;
        }
    }
    // SQLite creates a missing database file but not the directory it lies in.
    std::filesystem::create_directories(file.parent_path());
    try {
        // The store opened for writing is closed when fill returns, before measure opens the file
        // read-only.
        fill(file, total);
        measure(file);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "callstore_bench: %s\n", error.what());
        return 1;
    }
}
