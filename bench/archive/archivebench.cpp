// SPDX-License-Identifier: Apache-2.0
// Fills an archive database with ten million calls of six sites (or goes
// on filling one left half-way), then times what a supervisor waits for:
// the first page of a search by part of a number through the archive's
// HTTP API, side by side with the same search made by a full scan (the
// database told not to use its indexes).

#include "archivefill.h"
#include "runtimes.h"
#include "signedinclient.h"

#include "archive/database.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using bench::Timing;

constexpr int kRuns = 5;
constexpr int kPage = 50;

} // namespace

int main(int argc, char **argv)
{
    std::string connection;
    std::int64_t total = bench::kArchiveCalls;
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
    bench::fillArchive(database, total);
    bench::SignedInClient client(database);

    std::printf("archive of %lld calls; first page of %d, newest first\n",
                static_cast<long long>(bench::archivedCalls(database)), kPage);
    for (const std::string &number : numbers) {
        const Timing api = bench::timeRuns(
            [&] {
                return client
                    .get("/api/calls?number=" + number + "&limit=" + std::to_string(kPage))["calls"]
                    .size();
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
    return 0;
}
