// SPDX-License-Identifier: Apache-2.0
// Times the traffic figures of an archive of ten million calls (filled as
// archive_bench fills it, its quarter hours built by the schema's upgrade,
// timed): a month by day and a day by hour, of every trunk, through the
// archive's HTTP API (GET /api/stats, signed in), beside the same figures
// computed from the calls themselves, read with plain SQL and counted, in
// one run; and checks that both give the same figures.

#include "archivefill.h"
#include "runtimes.h"
#include "signedinclient.h"

#include "archive/database.h"
#include "archive/trafficrows.h"
#include "callrecord/utctime.h"
#include "e1/signalling/r2variants.h"
#include "trafficstats/figurecolumns.h"
#include "trafficstats/zone.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace {

using bench::Clock;
using bench::millisecondsSince;
using nlohmann::json;

constexpr int kRuns = 5;
constexpr const char *kZone = "America/Sao_Paulo";

struct Span
{
    const char *name;
    // The zone's days, as the page asks for them.
    const char *from;
    const char *to;
    traffic::PeriodLength by;
};

calls::Time dayStart(const char *date, const traffic::Zone &zone)
{
    const calls::Time noon = *calls::parseUtc(std::string(date) + "T12:00:00Z");
    return zone.dayStart(noon);
}

// Every trunk's figures from the calls that may have held a channel in the
// span, read with plain SQL and counted: what the archive would do without
// its quarter hours. A trunk's calls of each variant are counted apart and
// read in their own; its peaks are of all of its calls.
std::vector<traffic::FigureRow> scannedFigures(archive::Database &database,
                                               const std::vector<traffic::Period> &periods)
{
    std::map<calls::TrafficTrunk, std::map<std::string, traffic::TrunkTraffic>> parts;
    std::map<calls::TrafficTrunk, traffic::TrunkTraffic> trunks;
    database.transact([&](pqxx::work &work) {
        for (const auto &row :
             work.exec_params("SELECT site, board, start, answer, \"end\", duration, result, "
                              "category, variant FROM calls WHERE start >= $1 AND start < $2",
                              calls::formatUtc(periods.front().start - traffic::kLongestHold),
                              calls::formatUtc(periods.back().end))) {
            calls::CallRecord call;
            call.board = row[1].as<int>();
            call.seizure = calls::parseUtc(row[2].as<std::string>()).value_or(0);
            if (!row[3].is_null()) {
                call.answer = calls::parseUtc(row[3].as<std::string>());
                call.clear =
                    *call.answer + calls::milliseconds(std::llround(row[5].as<double>() * 1000));
            }
            if (!row[4].is_null())
                call.end = calls::parseUtc(row[4].as<std::string>());
            if (!row[6].is_null())
                call.bSignal = row[6].as<int>();
            if (!row[7].is_null())
                call.category = row[7].as<int>();
            const calls::TrafficTrunk trunk{row[0].as<std::string>(), call.board};
            parts[trunk][row[8].as<std::string>()].add(call);
            trunks[trunk].add(call);
        }
    });
    std::vector<traffic::FigureRow> rows;
    for (auto &[trunk, counted] : trunks) {
        counted.settlePeaks();
        std::vector<traffic::VariantSlots> read;
        for (auto &[name, part] : parts.at(trunk)) {
            for (auto &[slot, quarterHour] : part.quarterHours)
                quarterHour.peak = counted.quarterHours[slot].peak;
            read.push_back(
                {e1::variantNamed(name), {part.quarterHours.begin(), part.quarterHours.end()}});
        }
        std::vector<const traffic::VariantSlots *> series;
        for (const traffic::VariantSlots &part : read)
            series.push_back(&part);
        for (traffic::Figures &figures :
             traffic::figuresOf(series, periods, traffic::kTrunkChannels))
            rows.push_back({trunk.site, trunk.board, std::move(figures)});
    }
    return rows;
}

json jsonOf(const traffic::FigureValue &value)
{
    return std::visit(
        [](const auto &held) -> json {
            if constexpr (std::is_same_v<std::decay_t<decltype(held)>, std::monostate>)
                return nullptr;
            else
                return held;
        },
        value);
}

// How many of the API's figures differ from the scan's (the first of them
// told on standard error).
int differences(const json &answered, const std::vector<traffic::FigureRow> &scanned)
{
    if (answered.size() != scanned.size()) {
        std::fprintf(stderr, "the API gave %zu lines, the scan %zu\n", answered.size(),
                     scanned.size());
        return 1;
    }
    int differ = 0;
    for (std::size_t i = 0; i < scanned.size(); ++i)
        for (const traffic::FigureColumn &column : traffic::kFigureColumns) {
            const json expected = jsonOf(traffic::roundedValue(column, scanned[i]));
            if (answered[i][column.name] == expected)
                continue;
            if (differ++ == 0)
                std::fprintf(stderr, "line %zu, %s: the API gave %s, the scan %s\n", i, column.name,
                             answered[i][column.name].dump().c_str(), expected.dump().c_str());
        }
    return differ;
}

} // namespace

int main(int argc, char **argv)
{
    std::string connection;
    std::int64_t total = bench::kArchiveCalls;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--database" && i + 1 < argc)
            connection = argv[++i];
        else if (arg == "--calls" && i + 1 < argc)
            total = std::atoll(argv[++i]);
        else
            connection.clear(), i = argc;
    }
    if (connection.empty()) {
        std::fprintf(stderr, "usage: archive_traffic_bench --database CONNECTION [--calls N]\n");
        return 2;
    }

    archive::Database database(connection);
    bench::fillArchive(database, total);
    bench::SignedInClient client(database);

    const traffic::Zone zone = *traffic::Zone::named(kZone);
    const Span spans[] = {
        {"a month by day", "2026-06-01", "2026-07-01", traffic::PeriodLength::Day},
        {"a day by hour", "2026-06-15", "2026-06-16", traffic::PeriodLength::Hour},
    };
    const std::size_t trunks =
        database.transact([](pqxx::work &work) { return archive::trafficTrunks(work); }).size();
    std::printf("| figures (%lld calls, %zu trunks, %s) | lines | GET /api/stats, first | "
                "median of %d | scan of the calls, one run |\n|---|---|---|---|---|\n",
                static_cast<long long>(bench::archivedCalls(database)), trunks, kZone, kRuns);
    int differ = 0;
    for (const Span &span : spans) {
        const std::string target = std::string("/api/stats?from=") + span.from + "&to=" + span.to +
                                   "&by=" + periodLengthName(span.by) + "&tz=" + kZone;
        json answered;
        const bench::Timing api = bench::timeRuns(
            [&] {
                answered = client.get(target)["periods"];
                return answered.size();
            },
            kRuns);
        const auto periods =
            traffic::periodsOf(dayStart(span.from, zone), dayStart(span.to, zone), span.by, zone);
        const auto scanStart = Clock::now();
        const std::vector<traffic::FigureRow> scanned = scannedFigures(database, periods);
        const double scan = millisecondsSince(scanStart);
        std::printf("| %s | %zu | %.1f ms | %.1f ms | %.0f ms (%zu lines) |\n", span.name, api.rows,
                    api.first, api.median, scan, scanned.size());
        differ += differences(answered, scanned);
    }
    if (differ > 0) {
        std::fprintf(stderr, "archive_traffic_bench: %d figures differ from the scan's\n", differ);
        return 1;
    }
    std::printf("The API's figures are the scan's, every one.\n");
    return 0;
}
