// SPDX-License-Identifier: Apache-2.0
// A site's sending at the pace of six full trunks: calls stored at a steady
// rate, each recorded call with the sound of a channel busy all the time,
// sent by the archive sender to an archive in the same process. Measures
// the CPU time of the sender's thread against the run's length, and how far
// sending fell behind.

#include "benchcalls.h"
#include "runtimes.h"

#include "archive/accounts.h"
#include "archive/database.h"
#include "archive/schema.h"
#include "archive/server.h"
#include "archivesender/archivesender.h"
#include "callstore/callstore.h"
#include "callstore/integrity.h"
#include "wav/wavwriter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using bench::Clock;
using bench::millisecondsSince;

constexpr const char *kSite = "Sending bench";
constexpr const char *kSenderThread = "archive-sender";
// Six trunks of 30 channels, every channel recorded all the time, at five
// calls a second of which seven in ten are answered and recorded: each
// recording holds 180 / 5 / 0.7 seconds of sound.
constexpr int kChannels = 180;
constexpr double kAnsweredShare = 0.7;

// The CPU time, in milliseconds, of this process's thread named `name`.
std::optional<double> threadCpuMilliseconds(const std::string &name)
{
    for (const auto &task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        if (comm != name)
            continue;
        // schedstat: time on the CPU in nanoseconds, then waiting, then slices.
        double nanoseconds = 0;
        std::ifstream(task.path() / "schedstat") >> nanoseconds;
        return nanoseconds / 1e6;
    }
    return std::nullopt;
}

// A recording of `seconds` of 16-bit sound: a quiet hum, as a line sounds.
void writeRecording(const std::filesystem::path &path, double seconds)
{
    std::filesystem::create_directories(path.parent_path());
    auto writer = wav::WavWriter::create(path, wav::format::Pcm16);
    if (!writer) {
        std::fprintf(stderr, "sending_bench: cannot write %s\n", path.c_str());
        std::exit(1);
    }
    std::vector<std::int16_t> second(wav::kSampleRate);
    for (std::size_t i = 0; i < second.size(); ++i)
        second[i] = static_cast<std::int16_t>((i * 37) % 64) - 32;
    for (double left = seconds; left > 0; left -= 1)
        writer->append(std::span(second).first(
            static_cast<std::size_t>(std::min(1.0, left) * static_cast<double>(wav::kSampleRate))));
    writer->close();
}

std::string freshSite(archive::Database &database)
{
    return database.transact([](pqxx::work &work) {
        work.exec_params("DELETE FROM calls WHERE site = $1", kSite);
        work.exec_params("DELETE FROM sites WHERE name = $1", kSite);
        return archive::addSite(work, kSite);
    });
}

} // namespace

int main(int argc, char **argv)
{
    std::string connection;
    double seconds = 60;
    double rate = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--database" && i + 1 < argc)
            connection = argv[++i];
        else if (arg == "--seconds" && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (arg == "--rate" && i + 1 < argc)
            rate = std::atof(argv[++i]);
        else
            connection.clear(), i = argc;
    }
    if (connection.empty() || seconds <= 0 || rate <= 0) {
        std::fprintf(stderr, "usage: sending_bench --database CONNECTION [--seconds S] "
                             "[--rate CALLS_PER_SECOND]\n");
        return 2;
    }

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("sending-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "archive");
    std::filesystem::create_directories(folder / "site");

    archive::Database database(connection);
    database.transact([](pqxx::work &work) {
        archive::schema::bringUpToDate(work, archive::schema::upgrades());
    });
    const std::string token = freshSite(database);
    archive::ServerSettings serverSettings;
    serverSettings.recordings = folder / "archive";
    archive::Server server(database, serverSettings);
    const int port = server.bindToAnyPort("127.0.0.1");
    std::thread serving([&] { server.run(); });

    const std::filesystem::path storeFile = folder / "site" / "Chamadas.db";
    calls::CallStore store(storeFile, calls::CallStore::OpenMode::CreateIfMissing);
    archivesender::SenderSettings settings;
    settings.store = storeFile;
    settings.recordings = folder / "site";
    settings.url = archivesender::parseArchiveUrl("http://127.0.0.1:" + std::to_string(port));
    settings.token = token;
    std::string problems;
    archivesender::ArchiveSender sender(
        settings,
        {[&](const archivesender::SenderStatus &status) {
             if (status.state != archivesender::SenderStatus::State::Resumed)
                 problems += status.message() + "\n";
         },
         [&](const archivesender::RefusedRecording &refused) {
             problems += refused.message() + "\n";
         },
         [&](const archivesender::UnreadableRecording &unreadable) {
             problems += unreadable.message() + "\n";
         },
         [&](const archivesender::RefusedCall &refused) { problems += refused.message() + "\n"; }});

    const double recordingSeconds = kChannels / rate / kAnsweredShare;
    const auto total = static_cast<std::int64_t>(seconds * rate);
    const auto interval = std::chrono::duration<double>(1.0 / rate);
    std::printf("storing %lld calls at %.1f a second, each recording %.0f s of 16-bit sound\n",
                static_cast<long long>(total), rate, recordingSeconds);
    std::int64_t recordings = 0;
    std::int64_t mostWaiting = 0;
    const auto start = Clock::now();
    for (std::int64_t i = 0; i < total; ++i) {
        std::this_thread::sleep_until(
            start + std::chrono::duration_cast<Clock::duration>(interval * static_cast<double>(i)));
        calls::CallRecord call = bench::benchCall(i, total).call;
        std::string sha256;
        if (!call.recording.empty()) {
            // The call's own folder: two calls of one port and second share a name.
            call.recording = std::to_string(i) + '/' + call.recording;
            const std::filesystem::path path = folder / "site" / call.recording;
            writeRecording(path, recordingSeconds);
            sha256 = calls::sha256OfFile(path);
            ++recordings;
        }
        store.add(kSite, call, sha256);
        sender.wake();
        if (i % static_cast<std::int64_t>(std::max(1.0, rate)) == 0)
            mostWaiting = std::max<std::int64_t>(mostWaiting, store.unsentCount());
    }
    const double storing = millisecondsSince(start);
    const std::int64_t waitingAtEnd = store.unsentCount();
    const std::size_t recordingsWaitingAtEnd = store.unsentRecordings(1000).size();
    const auto drainStart = Clock::now();
    const bool drained = sender.drain(std::chrono::minutes(2));
    const double draining = millisecondsSince(drainStart);
    // All the run's calls sent: its traffic's whole cost, against its length.
    const double cpu = threadCpuMilliseconds(kSenderThread).value_or(-1);

    const std::uintmax_t bytes = [&] {
        std::uintmax_t sum = 0;
        for (const auto &file : std::filesystem::recursive_directory_iterator(folder / "archive"))
            if (file.is_regular_file())
                sum += file.file_size();
        return sum;
    }();
    std::printf("%lld calls and %lld recordings (%.0f MB) in %.1f s\n",
                static_cast<long long>(total), static_cast<long long>(recordings),
                static_cast<double>(bytes) / 1e6, storing / 1000);
    std::printf("sender thread: %.0f ms of CPU, %.2f %% of a core\n", cpu, 100 * cpu / storing);
    std::printf("waiting: at most %lld calls during the run; at its end %lld calls and %zu "
                "recordings, all sent %.0f ms later%s\n",
                static_cast<long long>(mostWaiting), static_cast<long long>(waitingAtEnd),
                recordingsWaitingAtEnd, draining, drained ? "" : " (NOT ALL SENT)");
    if (!problems.empty())
        std::fprintf(stderr, "%s", problems.c_str());

    server.stop();
    serving.join();
    std::filesystem::remove_all(folder);
    return drained && problems.empty() ? 0 : 1;
}
