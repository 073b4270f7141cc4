// SPDX-License-Identifier: Apache-2.0
#include "storefixture.h"

#include "schema.h"
#include "sqlite.h"

#include "callrecord/utctime.h"
#include "callstore/integrity.h"

#include <sqlite3.h>

#include <atomic>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <unistd.h>

namespace calls::test {

// Builds the files and calls that the store tests work on: scratch folders, answered calls with
// fixed timings, stores with recordings, stores of an older schema and damaged ones. Most helpers
// open the store, do their work and close it before returning, so a test can open the same file
// afterwards. Reading a failure reason and damaging a page go through the SQLite C interface
// instead of CallStore.
TempFolder::TempFolder()
{
    // The process id keeps test programs running side by side apart, and the counter keeps folders
    // within one process apart, also across threads.
    static std::atomic<int> count{0};
    path_ = std::filesystem::temp_directory_path() /
            ("callstore_tests-" + std::to_string(::getpid()) + "-" + std::to_string(count++));
    // A process id can come round again, so a folder left by a run that crashed is cleared first.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder()
{
    // The overloads that take an error code do not throw on a file system error, which in a
    // destructor would end the program.
    std::error_code ignored;
    // A test may have taken away write permission on the folder, and its entries could not be
    // removed then.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
}

Time at(std::string_view utc)
{
    const auto time = parseUtc(utc);
    if (!time)
        throw std::invalid_argument("not a UTC time: " + std::string(utc));
    return *time;
}

// Each time is built on the one before. Seized at 08:00:00 with a talk of 30 s, the call is
// answered at 08:00:05, cleared at 08:00:35 and ended at 08:00:36.
CallRecord answeredCall(std::string_view seizure, int channel, std::string calling,
                        std::string dialled, Time talk)
{
    CallRecord call;
    call.board = 1;
    call.port = channel;
    call.channel = channel;
    call.seizure = at(seizure);
    call.answer = call.seizure + seconds(5);
    call.clear = *call.answer + talk;
    call.clearedBy = Party::Caller;
    call.end = *call.clear + seconds(1);
    call.callingNumber = std::move(calling);
    call.dialledNumber = std::move(dialled);
    call.category = 1;
    call.bSignal = 1;
    return call;
}

void writeFile(const std::filesystem::path &file, std::string_view bytes)
{
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
    // when the function returns.
    std::ofstream(file, std::ios::binary) << bytes;
}

std::int64_t addRecordedCall(const std::filesystem::path &store,
                             const std::filesystem::path &recordings, std::string_view seizure,
                             const std::string &path, std::size_t bytes, bool sent)
{
    // Written before the call is added, because the hash is taken from the file on disk.
    writeFile(recordings / path, std::string(bytes, 'r'));
    CallStore calls(store, CallStore::OpenMode::CreateIfMissing);
    CallRecord call = answeredCall(seizure, 1, "1140041234", "2000");
    call.recording = path;
    const std::int64_t id = calls.add("Matriz", call, sha256OfFile(recordings / path)).id;
    // Marks the call as read back by its id, not the local record.
    if (sent)
        calls.markSent({*calls.call(id)}, at("2026-12-14T10:00:00Z"));
    return id;
}

void makeOlderStore(const std::filesystem::path &file, int version,
                    const std::vector<std::pair<std::string, CallRecord>> &calls)
{
    // The calls as the current store keeps them, copied column by column.
    const std::filesystem::path current = file.string() + ".current";
    {
        // In a block of its own, so this store is closed before its file is attached below.
        CallStore store(current, CallStore::OpenMode::CreateIfMissing);
        store.write([&] {
            for (const auto &[site, call] : calls)
                store.add(site, call);
        });
    }
    {
        sql::Database db(file, sql::Database::Open::ReadWriteCreate);
        // Runs only the first `version` upgrade steps, so version 5 gets the first five and none
        // of what later ones add.
        schema::bringUpToDate(db, schema::upgrades().first(static_cast<std::size_t>(version)),
                              false);
        db.execute(("ATTACH DATABASE '" + current.string() + "' AS current").c_str());
        // Columns are named on both sides, since the two schemas may differ in number and order.
        // Ids are carried over too. "end" is quoted because END is an SQL keyword.
        db.execute("INSERT INTO calls (id, site, board, port, channel, direction, start, answer, "
                   "\"end\", duration, ani, ani_restricted, dnis, category, result, answered) "
                   "SELECT id, site, board, port, channel, direction, start, answer, \"end\", "
                   "duration, ani, ani_restricted, dnis, category, result, answered "
                   "FROM current.calls");
        db.execute("DETACH DATABASE current");
    }
    // SQLite may leave the two side files of its write-ahead log; removing one that is not there
    // is no error.
    for (const char *suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(current.string() + suffix);
}

std::string recordingFailureOf(const std::filesystem::path &store, const std::string &dnis)
{
    std::string why;
    sqlite3 *db = nullptr;
    sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    // coalesce turns NULL into empty text, as sqlite3_column_text would give a null pointer for it
    // and that cannot be assigned to a string.
    sqlite3_prepare_v2(db, "SELECT coalesce(recording_failure, '') FROM calls WHERE dnis = ?1", -1,
                       &statement, nullptr);
    sqlite3_bind_text(statement, 1, dnis.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(statement) == SQLITE_ROW)
        why = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
    // Comes before the close: sqlite3_close refuses to close a connection that still has a
    // statement.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return why;
}

void damagePage(const std::filesystem::path &store, std::uint64_t page)
{
    // Every page in the file first, none left in the log to stand for it.
    sqlite3 *db = nullptr;
    sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // Opened for both reading and writing, which keeps the contents; output alone would empty the
    // file.
    std::fstream file(store, std::ios::binary | std::ios::in | std::ios::out);
    // Pages count from 1, so page 2 starts at byte 4096. Page 0 is not allowed.
    file.seekp(static_cast<std::streamoff>((page - 1) * 4096));
    const std::string garbage(512, '\xff');
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
}

bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds limit)
{
    // A steady clock, so setting the system time does not shorten or stretch the wait. The
    // condition is tried before the deadline is looked at, so it runs at least once.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void addAnsweredCalls(const std::filesystem::path &store, int count)
{
    CallStore kept(store, CallStore::OpenMode::CreateIfMissing);
    kept.write([&] {
        for (int call = 0; call < count; ++call) {
            // Call 0 is on channel 1, call 29 on channel 30 and call 30 on channel 1 again. The
            // calling numbers count up from 1140000000, so each call has its own.
            CallRecord record = answeredCall("2026-12-14T09:00:00Z", 1 + call % 30,
                                             "11" + std::to_string(40000000 + call), "2000");
            record.seizure += seconds(call);
            kept.add("Matriz", record);
        }
    });
}

} // namespace calls::test
