// SPDX-License-Identifier: Apache-2.0
// Sites sending to the archive at once, measured from outside on loopback:
// one site at full pace through the sites' API beside PostgreSQL's own COPY
// of the same rows; a supervisor's searches while 64 sites send at full
// pace; and many sites at a busy trunk's pace each through the docs' nginx
// to two e1archive processes: the calls and recordings taken each second,
// the processor time of the servers, nginx and PostgreSQL, and everything
// sent counted in the database after (see bench/README.md).

#include "archiveprocess.h"
#include "callcopy.h"
#include "nginxfront.h"
#include "processcpu.h"
#include "processtimes.h"
#include "runtimes.h"
#include "signedinclient.h"
#include "simulatedsite.h"

#include "archive/credentials.h"
#include "archive/database.h"
#include "archive/monthpartitions.h"
#include "archive/schema.h"
#include "callrecord/time.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <queue>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using bench::Clock;
using bench::millisecondsSince;

// A batch as the archive sender sends them (its `batch`, 100 by default).
std::size_t batchSize = 100;
// A busy trunk: 30 channels, each always busy with calls of 36 s on
// average (as sending_bench's), and a site sends what ended every 5 s.
constexpr double kTrunkCallsPerSecond = 30.0 / 36.0;
constexpr auto kSendingInterval = std::chrono::seconds(5);
// A recording: about half a minute of Opus at 16 kbit/s.
constexpr std::size_t kRecordingBytes = 64 * 1024;
// What a supervisor searches for, in turn (as archive_bench).
const std::vector<std::string> kSearched = {"4130034967", "5550123", "2345", "119"};

calls::Time nowMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Names no run before has used.
std::string runName()
{
    return std::to_string(nowMicroseconds());
}

std::int64_t callsOf(archive::Database &database, const std::string &sitePrefix, bool recorded)
{
    return database.transact([&](pqxx::work &work) {
        return work
            .exec_params1(std::string("SELECT count(*) FROM calls WHERE starts_with(site, $1)") +
                              (recorded ? " AND recording_received IS NOT NULL" : ""),
                          sitePrefix)[0]
            .as<std::int64_t>();
    });
}

// The calls `first` to before `first + count` of a site at full pace,
// seized a millisecond apart from `start`.
std::vector<calls::StoredCall> fullPaceCalls(std::int64_t first, std::size_t count,
                                             calls::Time start)
{
    std::vector<calls::StoredCall> made;
    for (std::int64_t n = first; n < first + static_cast<std::int64_t>(count); ++n)
        made.push_back(bench::siteCall(n, start + n * calls::milliseconds(1), ""));
    return made;
}

// The folder, removed when the object ends, the benchmark's failure too.
struct RemovedAfter
{
    explicit RemovedAfter(std::filesystem::path folder) : folder(std::move(folder)) {}
    ~RemovedAfter() { std::filesystem::remove_all(folder); }
    RemovedAfter(const RemovedAfter &) = delete;
    RemovedAfter &operator=(const RemovedAfter &) = delete;
    std::filesystem::path folder;
};

// The first failure of the threads sending, which stops the others; after
// they end, thrown again by rethrow().
class FirstFailure
{
public:
    void keep(std::exception_ptr failure)
    {
        const std::lock_guard lock(mutex_);
        if (!failure_)
            failure_ = std::move(failure);
        failed_ = true;
    }
    bool failed() const { return failed_; }
    void rethrow() const
    {
        if (failure_)
            std::rethrow_exception(failure_);
    }

private:
    std::mutex mutex_;
    std::exception_ptr failure_;
    std::atomic<bool> failed_ = false;
};

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1));
    return values[at];
}

// One site sends `total` calls in batches, calls only, as fast as the
// archive takes them; then the same rows, as another site's, by COPY.
void oneSite(archive::Database &database, std::int64_t total)
{
    bench::SignedInClient server(database);
    const std::string run = runName();
    bench::SimulatedSite site(database, "one " + run, 0,
                              "http://127.0.0.1:" + std::to_string(server.port()));
    const calls::Time start = nowMicroseconds();
    // Made first, as a site's store holds them before it sends them.
    std::vector<bench::SiteBatch> batches;
    std::vector<calls::StoredCall> all;
    for (std::int64_t first = 0; first < total; first += batchSize) {
        batches.push_back(bench::batchOf(fullPaceCalls(
            first, static_cast<std::size_t>(std::min<std::int64_t>(batchSize, total - first)),
            start)));
        all.insert(all.end(), batches.back().calls.begin(), batches.back().calls.end());
    }
    const double postgres = bench::postgresCpuSeconds(database);
    const double own = bench::processCpuSeconds();
    const auto sending = Clock::now();
    for (const bench::SiteBatch &batch : batches)
        site.send(batch, "");
    const double sent = millisecondsSince(sending) / 1000;
    const double postgresSending = bench::postgresCpuSeconds(database) - postgres;
    const double ownSending = bench::processCpuSeconds() - own;
    const double copied = bench::copyCalls(database, "copy " + run, all);
    const double postgresCopying = bench::postgresCpuSeconds(database) - postgres - postgresSending;
    const std::int64_t stored = callsOf(database, "one " + run, false);
    std::printf("one site, %lld calls in batches of %zu: %.0f calls/s through the API "
                "(%.1f s, %lld sent again, %lld in the database); COPY of the same rows "
                "%.0f calls/s (%.1f s): the API takes %.2f times COPY's time; processor time "
                "sending: the server and the site %.1f s, PostgreSQL %.1f s; copying: PostgreSQL "
                "%.1f s\n",
                static_cast<long long>(total), batchSize, static_cast<double>(total) / sent, sent,
                static_cast<long long>(site.taken().again), static_cast<long long>(stored),
                static_cast<double>(total) / copied, copied, sent / copied, ownSending,
                postgresSending, postgresCopying);
}

// 64 sites send calls at full pace for `seconds` while a supervisor
// searches, one search after another, each by the next number of
// kSearched; the searches' times.
void searchWhileSending(archive::Database &database, int sites, int seconds)
{
    bench::SignedInClient server(database);
    const std::string run = runName();
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port());
    std::vector<std::unique_ptr<bench::SimulatedSite>> senders;
    for (int i = 0; i < sites; ++i)
        senders.push_back(std::make_unique<bench::SimulatedSite>(
            database, "busy " + run + " " + std::to_string(i), i, url));
    std::atomic<bool> stop = false;
    FirstFailure failure;
    std::vector<std::thread> sending;
    const calls::Time start = nowMicroseconds();
    const auto began = Clock::now();
    for (auto &sender : senders)
        sending.emplace_back([&stop, &failure, &sender, start] {
            try {
                for (std::int64_t first = 0; !stop && !failure.failed(); first += batchSize)
                    sender->send(bench::batchOf(fullPaceCalls(first, batchSize, start)), "");
            } catch (...) {
                failure.keep(std::current_exception());
            }
        });
    std::vector<double> times;
    std::size_t found = 0;
    while (millisecondsSince(began) < seconds * 1000.0 && !failure.failed()) {
        const std::string &number = kSearched[times.size() % kSearched.size()];
        const auto asked = Clock::now();
        found += server.get("/api/calls?number=" + number + "&limit=50")["calls"].size();
        times.push_back(millisecondsSince(asked));
    }
    stop = true;
    for (std::thread &thread : sending)
        thread.join();
    failure.rethrow();
    const double elapsed = millisecondsSince(began) / 1000;
    bench::SiteTaken taken;
    for (const auto &sender : senders)
        taken += sender->taken();
    std::printf("%d sites at full pace: %.0f calls/s (%lld sent again, %lld of %lld in the "
                "database); %zu searches (%zu calls shown): median %.1f ms, p90 %.1f ms, "
                "p99 %.1f ms, longest %.1f ms\n",
                sites, static_cast<double>(taken.calls) / elapsed,
                static_cast<long long>(taken.again),
                static_cast<long long>(callsOf(database, "busy " + run, false)),
                static_cast<long long>(taken.calls), times.size(), found, percentile(times, 0.5),
                percentile(times, 0.9), percentile(times, 0.99), percentile(times, 1.0));
}

// The sites at a busy trunk's pace: each sends what ended every
// kSendingInterval, started in turn over the first; a pool of threads
// takes the sites as they fall due.
class PacedSites
{
public:
    PacedSites(std::vector<std::unique_ptr<bench::SimulatedSite>> &sites, int seconds)
        : sites_(sites), end_(Clock::now() + std::chrono::seconds(seconds))
    {
        const auto first = Clock::now();
        for (std::size_t i = 0; i < sites_.size(); ++i)
            due_.push(
                {first + kSendingInterval * static_cast<long>(i) / static_cast<long>(sites_.size()),
                 i});
        sent_.assign(sites_.size(), 0);
        for (int i = 0; i < kThreads; ++i)
            threads_.emplace_back([this] {
                try {
                    serve();
                } catch (...) {
                    failure_.keep(std::current_exception());
                }
            });
        for (std::thread &thread : threads_)
            thread.join();
        failure_.rethrow();
    }
    // The longest a site's sending began after it fell due, in seconds.
    double latest() const { return latest_; }
    // The calls made, in the order made, of every site.
    const std::vector<calls::StoredCall> &made() const { return made_; }

private:
    static constexpr int kThreads = 128;
    struct Due
    {
        Clock::time_point at;
        std::size_t site;
        bool operator>(const Due &other) const { return at > other.at; }
    };

    void serve()
    {
        static const std::string recording = [] {
            std::string bytes(kRecordingBytes, '\0');
            for (std::size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<char>((i * 37) % 251);
            return bytes;
        }();
        for (;;) {
            Due due;
            std::vector<calls::StoredCall> batch;
            {
                std::unique_lock lock(mutex_);
                if (due_.empty() || failure_.failed())
                    return;
                due = due_.top();
                due_.pop();
                if (due.at >= end_)
                    continue;
                lock.unlock();
                std::this_thread::sleep_until(due.at);
                lock.lock();
                latest_ = std::max(latest_, millisecondsSince(due.at) / 1000);
                // The calls that ended since its last sending, each site's a
                // microsecond apart from the others', so that COPY takes
                // them all as one site's.
                const double interval = std::chrono::duration<double>(kSendingInterval).count();
                const auto count =
                    static_cast<std::int64_t>(kTrunkCallsPerSecond * interval *
                                              static_cast<double>(++rounds_[due.site])) -
                    sent_[due.site];
                for (std::int64_t i = 0; i < count; ++i, ++sent_[due.site])
                    batch.push_back(bench::siteCall(
                        static_cast<std::int64_t>(due.site) * 1'000'000 + sent_[due.site],
                        start_ + sent_[due.site] * calls::milliseconds(1200) +
                            static_cast<calls::Time>(due.site),
                        recording));
                made_.insert(made_.end(), batch.begin(), batch.end());
            }
            sites_[due.site]->send(bench::batchOf(std::move(batch)), recording);
            const std::lock_guard lock(mutex_);
            due_.push({due.at + kSendingInterval, due.site});
        }
    }

    std::vector<std::unique_ptr<bench::SimulatedSite>> &sites_;
    const Clock::time_point end_;
    const calls::Time start_ = nowMicroseconds() - calls::seconds(3600);
    std::mutex mutex_;
    std::priority_queue<Due, std::vector<Due>, std::greater<>> due_;
    std::vector<std::int64_t> sent_;
    std::map<std::size_t, std::int64_t> rounds_;
    std::vector<calls::StoredCall> made_;
    double latest_ = 0;
    FirstFailure failure_;
    std::vector<std::thread> threads_;
};

// `count` sites at a busy trunk's pace for `seconds` through nginx to two
// e1archive processes over the database, their recordings in one folder.
void sitesThroughTheFront(archive::Database &database, const std::string &e1archive, int count,
                          int seconds)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("e1archive-scale-" + archive::newSecret());
    const std::filesystem::path recordings = folder / "recordings";
    std::filesystem::create_directories(recordings);
    const RemovedAfter removed(folder);
    {
        ArchiveProcess one(e1archive, database.connectionString(), recordings);
        ArchiveProcess other(e1archive, database.connectionString(), recordings);
        if (!one.listening() || !other.listening())
            throw std::runtime_error(e1archive + " does not listen");
        // A connection of each site's and one to a server for each.
        NginxFront front(folder, {one.port(), other.port()}, 2 * count + 256);
        if (!front.failure().empty())
            throw std::runtime_error(front.failure());
        const std::string run = runName();
        std::vector<std::unique_ptr<bench::SimulatedSite>> sites;
        for (int i = 0; i < count; ++i)
            sites.push_back(std::make_unique<bench::SimulatedSite>(
                database, "paced " + run + " " + std::to_string(i), i,
                "https://127.0.0.1:" + std::to_string(front.port())));
        const double servers = bench::cpuSecondsOf(one.pid()) + bench::cpuSecondsOf(other.pid());
        const double nginx = bench::cpuSecondsOf(front.pid());
        const double postgres = bench::postgresCpuSeconds(database);
        const auto began = Clock::now();
        const PacedSites paced(sites, seconds);
        const double elapsed = millisecondsSince(began) / 1000;
        const double serversUsed =
            bench::cpuSecondsOf(one.pid()) + bench::cpuSecondsOf(other.pid()) - servers;
        const double nginxUsed = bench::cpuSecondsOf(front.pid()) - nginx;
        const double postgresUsed = bench::postgresCpuSeconds(database) - postgres;
        bench::SiteTaken taken;
        for (const auto &site : sites)
            taken += site->taken();
        const std::int64_t stored = callsOf(database, "paced " + run + " ", false);
        const std::int64_t kept = callsOf(database, "paced " + run + " ", true);
        const double copied = bench::copyCalls(database, "copy " + run, paced.made());
        std::printf(
            "%d sites for %.1f s through nginx to two servers: %.0f calls/s, %.1f MB/s of "
            "recordings (%lld calls, %lld recordings taken, %lld sent again; in the "
            "database %lld calls, %lld recordings kept: %s); a site's sending began at most "
            "%.2f s late; processor time: servers %.1f s, nginx %.1f s, PostgreSQL %.1f s; "
            "COPY of the same rows %.0f calls/s\n",
            count, elapsed, static_cast<double>(taken.calls) / elapsed,
            static_cast<double>(taken.recordingBytes) / 1e6 / elapsed,
            static_cast<long long>(taken.calls), static_cast<long long>(taken.recordings),
            static_cast<long long>(taken.again), static_cast<long long>(stored),
            static_cast<long long>(kept),
            stored == taken.calls && kept == taken.recordings ? "nothing lost" : "SOME LOST",
            paced.latest(), serversUsed, nginxUsed, postgresUsed,
            static_cast<double>(paced.made().size()) / copied);
    }
}

std::vector<int> numbersIn(const std::string &list)
{
    std::vector<int> numbers;
    std::istringstream parts(list);
    for (std::string part; std::getline(parts, part, ',');)
        numbers.push_back(std::atoi(part.c_str()));
    return numbers;
}

} // namespace

int main(int argc, char **argv)
{
    std::string connection;
    std::string part;
    std::int64_t calls = 200'000;
    int seconds = 30;
    std::string siteCounts = "50,200,1000";
    std::string e1archive =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "e1archive").string();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--database" && i + 1 < argc)
            connection = argv[++i];
        else if (arg == "--part" && i + 1 < argc)
            part = argv[++i];
        else if (arg == "--calls" && i + 1 < argc)
            calls = std::atoll(argv[++i]);
        else if (arg == "--batch" && i + 1 < argc)
            batchSize = static_cast<std::size_t>(std::atoll(argv[++i]));
        else if (arg == "--seconds" && i + 1 < argc)
            seconds = std::atoi(argv[++i]);
        else if (arg == "--sites" && i + 1 < argc)
            siteCounts = argv[++i];
        else if (arg == "--e1archive" && i + 1 < argc)
            e1archive = argv[++i];
        else
            connection.clear(), i = argc;
    }
    if (connection.empty() || (part != "one-site" && part != "search" && part != "sites")) {
        std::fprintf(
            stderr, "usage: archive_scale_bench --database CONNECTION --part one-site|search|sites "
                    "[--calls N] [--batch N] [--seconds S] [--sites N,N,…] [--e1archive PATH]\n");
        return 2;
    }
    // Failures end the benchmark after the servers and nginx it started.
    try {
        archive::Database database(connection);
        database.transact([](pqxx::work &work) {
            archive::schema::bringUpToDate(work, archive::schema::upgrades());
            archive::makeMonthPartitions(work, nowMicroseconds());
        });
        if (part == "one-site")
            oneSite(database, calls);
        else if (part == "search")
            searchWhileSending(database, 64, seconds);
        else
            for (const int count : numbersIn(siteCounts))
                sitesThroughTheFront(database, e1archive, count, seconds);
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "archive_scale_bench: %s\n", failure.what());
        return 1;
    }
    return 0;
}
