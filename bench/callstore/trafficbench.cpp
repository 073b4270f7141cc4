// SPDX-License-Identifier: Apache-2.0
// Times the traffic figures of a store of ten million calls (callstore_bench
// fills it): a month by day and a day by hour, of every trunk, from the
// store's quarter hours, beside the same figures computed by a scan of the
// calls; a store older than the quarter hours builds them first, timed.

#include "runtimes.h"

#include "callrecord/utctime.h"
#include "callstore/callstore.h"
#include "e1/signalling/r2variants.h"
#include "trafficstats/figures.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace {

using bench::Clock;
using bench::millisecondsSince;

constexpr int kRuns = 5;

// The bounds are UTC text, parsed in main and cut there into periods of the given length.
struct Span
{
    const char *name;
    const char *from;
    const char *to;
    traffic::PeriodLength by;
};

// Every trunk's figures from the store's quarter hours.
std::size_t fromQuarterHours(const calls::CallStore &store,
                             const std::vector<traffic::Period> &periods)
{
    std::size_t rows = 0;
    // The query runs from the start of the first period to the end of the last, so the periods
    // must be in time order and there must be at least one. Each trunk is counted as 30 channels,
    // as in the scan below.
    for (const calls::TrunkSlots &trunk :
         store.traffic({periods.front().start, periods.back().end, std::nullopt, std::nullopt}))
        rows += traffic::figuresOf(trunk.series(), periods, 30).size();
    return rows;
}

// The same figures from the calls themselves: every call that may have held
// a channel in the span, read with plain SQL and counted.
std::size_t fromCalls(const std::filesystem::path &file,
                      const std::vector<traffic::Period> &periods)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT site, board, start, answer, \"end\", duration, result, category "
                       "FROM calls WHERE start >= ?1 AND start < ?2",
                       -1, &statement, nullptr);
    // The scan starts earlier than the span by the longest hold. For a span from 03:00, a call
    // seized at 02:58 and ended at 03:04 still holds its channel for four minutes of the first
    // hour. Start times are compared as text, which follows time only while formatUtc writes the
    // same form as the column.
    const std::string from = calls::formatUtc(periods.front().start - traffic::kLongestHold);
    const std::string to = calls::formatUtc(periods.back().end);
    sqlite3_bind_text(statement, 1, from.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 2, to.c_str(), -1, SQLITE_TRANSIENT);
    // Copies the text at once, because SQLite's pointer does not outlive the next step. It must
    // not be used on a NULL column, which yields a null pointer; the answer and the end are
    // therefore tested first.
    const auto text = [&](int column) {
        return std::string(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)));
    };
    // One entry for each site and board, created when its first call is added.
    std::map<calls::TrafficTrunk, traffic::TrunkTraffic> trunks;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        calls::CallRecord call;
        call.board = sqlite3_column_int(statement, 1);
        call.seizure = calls::parseUtc(text(2)).value_or(0);
        if (sqlite3_column_type(statement, 3) != SQLITE_NULL) {
            call.answer = calls::parseUtc(text(3));
            // The query has no column for the clear, so it is rebuilt from the answer and the
            // duration in seconds. An answer at 12:00:05 and a duration of 150.25 give 150,250 ms
            // and a clear at 12:02:35.250. Rounding keeps a binary fraction just below a
            // millisecond from losing it.
            call.clear =
                *call.answer +
                calls::milliseconds(std::llround(sqlite3_column_double(statement, 5) * 1000));
        }
        if (sqlite3_column_type(statement, 4) != SQLITE_NULL)
            call.end = calls::parseUtc(text(4));
        // SQLite reads NULL as the integer 0, so without this test a call with no result would
        // seem to have the signal 0.
        if (sqlite3_column_type(statement, 6) != SQLITE_NULL)
            call.bSignal = sqlite3_column_int(statement, 6);
        if (sqlite3_column_type(statement, 7) != SQLITE_NULL)
            call.category = sqlite3_column_int(statement, 7);
        trunks[{text(0), call.board}].add(call);
    }
    // The statement goes first, since sqlite3_close does not close a connection that still has one
    // open.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    std::size_t rows = 0;
    for (auto &[trunk, counted] : trunks) {
        // Called once all the calls of the trunk are in, and before its quarter hours are copied
        // into the series.
        counted.settlePeaks();
        // figuresOf is given a pointer to this series, so it must live until that call returns.
        // Every trunk is counted with the Brazilian variant here.
        const traffic::VariantSlots series{
            &e1::kBrazil, {counted.quarterHours.begin(), counted.quarterHours.end()}};
        rows += traffic::figuresOf({&series}, periods, 30).size();
    }
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    const std::filesystem::path file = argc > 1 ? argv[1] : "/tmp/e1logger-bench/Chamadas.db";
    // Started before the store is opened, because the quarter hours are built inside its
    // constructor. The callback both shows the progress and records that there was something to
    // build.
    const auto opening = Clock::now();
    bool built = false;
    const calls::CallStore store(
        file, calls::CallStore::OpenMode::MustExist, calls::CallStore::kDefaultBusyTimeout,
        [&](std::int64_t done, std::int64_t total) {
            built = true;
            std::printf("\rbuilding the quarter hours: %lld of %lld   ",
                        static_cast<long long>(done), static_cast<long long>(total));
            std::fflush(stdout);
        });
    if (built)
        std::printf("\nbuilt in %.1f s\n", millisecondsSince(opening) / 1000);
    const traffic::Zone zone = *traffic::Zone::named("America/Sao_Paulo");
    // São Paulo is three hours behind UTC on these dates, so 03:00Z is local midnight. The spans
    // thus cover whole local days: 30 periods for June and 24 for the single day.
    const Span spans[] = {
        {"a month by day", "2026-06-01T03:00:00Z", "2026-07-01T03:00:00Z",
         traffic::PeriodLength::Day},
        {"a day by hour", "2026-06-15T03:00:00Z", "2026-06-16T03:00:00Z",
         traffic::PeriodLength::Hour},
    };
    std::printf("| figures (%zu trunks, America/Sao_Paulo) | lines | first run | median of %d | "
                "scan of the calls, one run |\n|---|---|---|---|---|\n",
                store.trafficTrunks().size(), kRuns);
    for (const Span &span : spans) {
        const auto periods = traffic::periodsOf(*calls::parseUtc(span.from),
                                                *calls::parseUtc(span.to), span.by, zone);
        const bench::Timing quarter =
            bench::timeRuns([&] { return fromQuarterHours(store, periods); }, kRuns);
        // The scan is timed once, including opening its own connection to the file.
        const auto scanStart = Clock::now();
        const std::size_t scanned = fromCalls(file, periods);
        const double scan = millisecondsSince(scanStart);
        // Shows the line counts of both ways side by side, so that a difference between them is
        // visible.
        std::printf("| %s | %zu | %.1f ms | %.1f ms | %.0f ms (%zu lines) |\n", span.name,
                    quarter.rows, quarter.first, quarter.median, scan, scanned);
    }
    return 0;
}
