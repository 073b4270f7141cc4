// SPDX-License-Identifier: Apache-2.0
// Recordings into an S3 object store, in one run: the store's own PUT rate
// (one signed PUT an object, as the archive sends it, from a file, no
// archive), beside the archive's upload rate into it (a site's PUT of each
// recording through the archive's HTTP API, hashed, spooled, PUT and marked
// kept), and the same uploads into a folder.

#include "runtimes.h"

#include "archive/accounts.h"
#include "archive/credentials.h"
#include "archive/database.h"
#include "archive/schema.h"
#include "archive/server.h"
#include "calljson/calljson.h"
#include "s3/s3client.h"

#include <httplib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using bench::Clock;
using bench::millisecondsSince;

// The defaults hold for options not given. The three measurements share one Settings, so their
// rates compare the same count, size and number of threads.
struct Settings
{
    std::string database;
    // A folder holding the files endpoint, bucket and credentials, read by storeOf.
    std::filesystem::path swift;
    int recordings = 200;
    // The size of one recording, not of all of them.
    std::size_t bytes = 1024 * 1024;
    int threads = 8;
};

// A file that cannot be opened or is empty gives an empty string, without an error here.
std::string firstLine(const std::filesystem::path &file)
{
    std::string line;
    std::getline(std::ifstream(file), line);
    return line;
}

// Each caller gives its own prefix, which keeps the objects of the direct PUTs apart from those of
// the archive.
archive::S3Location storeOf(const Settings &settings, const std::string &prefix)
{
    archive::S3Location location;
    location.endpoint = firstLine(settings.swift / "endpoint");
    location.bucket = firstLine(settings.swift / "bucket");
    location.prefix = prefix;
    location.credentials = archive::readS3Credentials(settings.swift / "credentials");
    return location;
}

// Runs `job(i)` for i below `count` on the threads; the seconds it took.
double onThreads(int threads, int count, const std::function<bool(int)> &job)
{
    // The threads draw their indices from this one counter, so each index is run once, and a slow
    // job holds up only its own thread. An exception leaving a job is not caught here and would
    // end the program.
    std::atomic<int> next = 0;
    std::atomic<int> failed = 0;
    const auto start = Clock::now();
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t)
        running.emplace_back([&] {
            for (int i = next++; i < count; i = next++)
                failed += job(i) ? 0 : 1;
        });
    for (std::thread &thread : running)
        thread.join();
    const double seconds = millisecondsSince(start) / 1000;
    // Any failure ends the run, as a rate that counted failed jobs would mislead.
    if (failed > 0) {
        std::fprintf(stderr, "objectstore_bench: %d of %d failed\n", failed.load(), count);
        std::exit(1);
    }
    return seconds;
}

// A megabyte is 1024 * 1024 bytes here. For example, 200 recordings of 1 MB in 4 s print as 50 a
// second and 50 MB/s.
void report(const char *what, const Settings &settings, double seconds)
{
    const double megabytes =
        static_cast<double>(settings.bytes) * settings.recordings / (1024.0 * 1024.0);
    std::printf("%-44s %6d in %6.2f s: %7.1f a second, %7.1f MB/s\n", what, settings.recordings,
                seconds, settings.recordings / seconds, megabytes / seconds);
}

// The archive's upload rate: the site's calls sent first, then each
// recording PUT by the threads through the API of a server over `settings`.
double uploads(archive::Database &database, archive::ServerSettings serverSettings,
               const Settings &settings, const std::string &recording)
{
    // A new name for each call, since main calls this twice on the same database and each call
    // adds its own site.
    const std::string site = "bench-" + archive::newSecret().substr(0, 8);
    const std::string token =
        database.transact([&](pqxx::work &work) { return archive::addSite(work, site); });
    const httplib::Headers authorization{{"Authorization", "Bearer " + token}};
    archive::Server server(database, std::move(serverSettings));
    const int port = server.bindToAnyPort("127.0.0.1");
    std::thread serving([&] { server.run(); });
    std::vector<calls::StoredCall> sent(static_cast<std::size_t>(settings.recordings));
    const std::string sha256 = archive::sha256Hex(recording);
    for (std::size_t i = 0; i < sent.size(); ++i) {
        calls::StoredCall &call = sent[i];
        // The ids run from 1 and have to match the number in each PUT's path below, which is i +
        // 1.
        call.id = static_cast<std::int64_t>(i + 1);
        // The times are in microseconds: each call starts a second after the one before and lasts
        // 60 seconds.
        call.call.seizure = calls::Time{1'800'000'000'000'000} + call.id * 1'000'000;
        call.call.end = call.call.seizure + 60'000'000;
        call.call.channel = 1;
        call.call.recording = "20270101T000000-ch01-incoming.wav";
        // One hash serves every call, because every PUT sends the same bytes.
        call.recordingSha256 = sha256;
    }
    httplib::Client client("127.0.0.1", port);
    // Sends the calls in batches of 100, the last one shorter: 250 calls go as 100, 100 and 50.
    // None of this is timed.
    for (std::size_t from = 0; from < sent.size(); from += 100) {
        const std::vector<calls::StoredCall> batch(
            sent.begin() + static_cast<std::ptrdiff_t>(from),
            sent.begin() + static_cast<std::ptrdiff_t>(std::min(sent.size(), from + 100)));
        const auto answer = client.Post("/api/sites/calls", authorization,
                                        calls::callsJson(batch).dump(), "application/json");
        if (!answer || answer->status != 200) {
            std::fprintf(stderr, "objectstore_bench: the calls were refused\n");
            std::exit(1);
        }
    }
    const double seconds = onThreads(settings.threads, settings.recordings, [&](int i) {
        // A client for each recording, so the time includes opening a connection for every PUT.
        httplib::Client uploader("127.0.0.1", port);
        const auto answer = uploader.Put("/api/sites/recordings/" + std::to_string(i + 1),
                                         authorization, recording, "audio/wav");
        // The answer is empty when the request itself failed, so it is tested before its status is
        // read.
        return answer && answer->status == 200;
    });
    // Stopping lets run() return, so the join can end. Both come before the server and its thread
    // go out of scope.
    server.stop();
    serving.join();
    return seconds;
}

} // namespace

// Measures the bare store first, then the archive over the store, then the archive over a folder,
// one after another so that they do not compete, and prints the three rates together at the end.
int main(int argc, char **argv)
{
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--database" && i + 1 < argc)
            settings.database = argv[++i];
        else if (arg == "--swift" && i + 1 < argc)
            settings.swift = argv[++i];
        else if (arg == "--recordings" && i + 1 < argc)
            settings.recordings = std::atoi(argv[++i]);
        else if (arg == "--megabytes" && i + 1 < argc)
            settings.bytes = static_cast<std::size_t>(std::atof(argv[++i]) * 1024 * 1024);
        else if (arg == "--threads" && i + 1 < argc)
            settings.threads = std::atoi(argv[++i]);
        else
            settings.database.clear();
    }
    // An argument that is not understood has cleared the database, which leads here.
    if (settings.database.empty() || settings.swift.empty() || settings.recordings < 1 ||
        settings.threads < 1) {
        std::fprintf(stderr, "usage: objectstore_bench --database CONNECTION --swift FOLDER "
                             "[--recordings N] [--megabytes M] [--threads T]\n");
        return 2;
    }
    archive::startSodium();
    archive::Database database(settings.database);
    database.transact([](pqxx::work &work) {
        archive::schema::bringUpToDate(work, archive::schema::upgrades());
    });
    std::string recording = "RIFF";
    recording.resize(settings.bytes, 'x');
    // Fills everything after the first four bytes with a pattern. i * 37 alone would repeat every
    // 256 bytes; the shifted part alters it from one KiB to the next. Byte 4 becomes 148, and byte
    // 1024 becomes 1.
    for (std::size_t i = 4; i < recording.size(); ++i)
        recording[i] = static_cast<char>((i * 37) ^ (i >> 10));
    // Part of both prefixes and of the temporary names, so that runs do not meet each other's
    // objects or files.
    const std::string run = archive::newSecret().substr(0, 8);

    // The store's own: the same bytes from a file, one PUT each.
    const auto file = std::filesystem::temp_directory_path() / ("objectstore-bench-" + run);
    // The stream is a temporary, closed at the end of this statement, so the bytes are written out
    // before the file is opened for reading.
    std::ofstream(file, std::ios::binary) << recording;
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    // On POSIX systems the open descriptor keeps the content readable after the name is gone, so
    // no file is left behind even if a failure exits early. It also frees the name for the folder
    // made further down.
    std::filesystem::remove(file);
    archive::s3::Client store(storeOf(settings, "bench-" + run + "-store/"));
    // Hashed once before the clock starts, so hashing is no part of the store's own time.
    const std::string sha256 = archive::sha256Hex(recording);
    // All threads use one client and one descriptor at the same time, and a descriptor has a
    // single file position. The PUTs must therefore not depend on that position.
    const double own = onThreads(settings.threads, settings.recordings, [&](int i) {
        store.put(store.location().prefix + std::to_string(i) + ".wav", descriptor,
                  recording.size(), sha256);
        return true;
    });
    ::close(descriptor);

    archive::ServerSettings toStore;
    toStore.objectStore = storeOf(settings, "bench-" + run + "-archive/");
    const double intoStore = uploads(database, toStore, settings, recording);

    archive::ServerSettings toFolder;
    toFolder.recordings = std::filesystem::temp_directory_path() / ("objectstore-bench-" + run);
    std::filesystem::create_directory(toFolder.recordings);
    const double intoFolder = uploads(database, toFolder, settings, recording);
    // Safe to remove only now: uploads has stopped and joined its server before it returns.
    std::filesystem::remove_all(toFolder.recordings);

    std::printf("%d recordings of %.2f MB, %d at once\n", settings.recordings,
                static_cast<double>(settings.bytes) / (1024.0 * 1024.0), settings.threads);
    report("the object store's own PUTs", settings, own);
    report("the archive's uploads into the object store", settings, intoStore);
    report("the archive's uploads into a folder", settings, intoFolder);
    return 0;
}
