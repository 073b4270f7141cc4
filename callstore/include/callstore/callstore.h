// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callrecord/callrecord.h"
#include "callstore/callquery.h"
#include "callstore/storedcall.h"
#include "callstore/traffic.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace calls {

// The store cannot be opened, read or written. what() is
// "cannot use the store FILE: reason"; a caller that says what it was doing
// builds its own text from file() and reason().
class StoreError : public std::runtime_error
{
public:
    StoreError(std::filesystem::path file, std::string reason, bool damaged = false);
    const std::filesystem::path &file() const { return file_; }
    const std::string &reason() const { return reason_; }
    // The file is damaged: SQLite met a page or a header it cannot make
    // sense of (see CallStore::check).
    bool damaged() const { return damaged_; }

private:
    std::filesystem::path file_;
    std::string reason_;
    bool damaged_ = false;
};

// A recording the store knows and retention has not removed.
struct StoredRecording
{
    std::int64_t callId = 0;
    // Relative to the recordings' folder, as the call names it.
    std::string path;
    // Empty until the recording was closed.
    std::string sha256;
};

// Where a run that follows a capture again resumes it: a place in the file
// where a record begins, no later than the seizure of the oldest call then
// in progress, in the file that began with these bytes (not another one
// put at its path since).
struct CaptureResume
{
    std::string firstBytes;
    std::uint64_t offset = 0;
};

// A call deleted on one of the archive's deletion orders, as the site
// confirms it.
struct DeletedCall
{
    std::int64_t id = 0;
    Time start = 0;
    // Empty when it had none, or retention had removed it.
    std::string recordingSha256;
};

// How far the build of a store's traffic figures from its calls has come,
// when a store older than them is opened: calls done of the total.
using UpgradeProgress = std::function<void(std::int64_t done, std::int64_t total)>;
// Passes on to `tell` the first report of a build, each later one that
// reaches a further tenth of it, and its end: a dozen lines at most, however
// many calls. A build begun again (after a failure) is told again.
UpgradeProgress inTenths(UpgradeProgress tell);

// The store's file name in the data folder.
inline constexpr const char *kStoreFileName = "Chamadas.db";

// One connection to a call store: an SQLite file (WAL, synchronous FULL)
// with one table of calls. Open one per thread that searches; the writes of
// a running logger go through a StoreWriter. A file of an older schema is
// upgraded on opening; one of a newer schema is refused.
class CallStore final
{
public:
    enum class OpenMode {
        ReadOnly,        // never writes it: an older schema is refused
        MustExist,       // upgrades an older schema
        CreateIfMissing, // and makes an empty or missing file a store
    };

    // The schema this program writes; PRAGMA user_version of the file.
    static constexpr int kSchemaVersion = 8;
    // How long a write waits for another program that holds the store.
    static constexpr std::chrono::milliseconds kDefaultBusyTimeout{5000};

    // `progress` hears an upgrade that reads every call, as it goes.
    explicit CallStore(const std::filesystem::path &file, OpenMode mode = OpenMode::MustExist,
                       std::chrono::milliseconds busyTimeout = kDefaultBusyTimeout,
                       UpgradeProgress progress = {});
    ~CallStore();
    CallStore(CallStore &&) noexcept;
    CallStore &operator=(CallStore &&) noexcept;

    const std::filesystem::path &file() const;
    // Opened read-only: the file or its folder cannot be written.
    bool readOnly() const;
    // SQLite's quick check of every page of the file: what it found wrong,
    // one finding a line; none when the store is sound.
    std::vector<std::string> check() const;

    // The calls matching the query, in its order, at most its limit. A
    // number part that is not digits only is refused (std::invalid_argument).
    std::vector<StoredCall> search(const CallQuery &query) const;
    // The calls matching the filter, counted up to `cap`.
    MatchCount count(const CallFilter &filter, std::int64_t cap = 10'000) const;
    std::optional<StoredCall> call(std::int64_t id) const;
    // The plan SQLite chooses for the search, one step a line, as
    // EXPLAIN QUERY PLAN tells it: for tests and benchmarks.
    std::string explain(const CallQuery &query) const;

    // The trunks whose traffic the store keeps, by site and board, once
    // whatever the variants of their calls.
    std::vector<TrafficTrunk> trafficTrunks() const;
    // Each trunk's quarter hours that the query takes, with traffic, in
    // order; the store's tables of them, never its calls, are read.
    std::vector<TrunkSlots> traffic(const TrafficQuery &query) const;

    // Keeps a call, unless one of the same site, board, channel and seizure
    // is there already: either way its id, and whether it was new. A new
    // call's traffic is counted in the same transaction. A record
    // the store cannot keep (channel outside 1–30, no site, a seizure
    // before 1970) is refused with std::invalid_argument.
    struct Added
    {
        std::int64_t id = 0;
        bool isNew = false;
    };
    // A call kept with its recording ends that recording's mark as begun.
    Added add(std::string_view site, const CallRecord &call, std::string_view recordingSha256 = {});
    // Whether a call of the same site, board, channel and seizure is kept.
    bool has(std::string_view site, const CallRecord &call) const;
    // The call has no recording because its file could not be written: why.
    void setRecordingFailure(std::int64_t callId, std::string_view why);
    // Sets the hash of the calls whose recording is `path`; how many.
    std::int64_t setRecordingHash(std::string_view path, std::string_view sha256);
    void markRecordingRemoved(std::int64_t callId, Time when);
    // The recording's file could not be removed after all: it is kept.
    void markRecordingKept(std::int64_t callId);
    // The calls whose calling or dialled number is `number`, whole, seized
    // at or after `from` (none: any time) and before `to`, oldest first.
    std::vector<StoredCall> callsOfNumber(std::string_view number, std::optional<Time> from,
                                          Time to) const;
    // Removes the calls the archive's deletion order `order` deleted, their
    // rows and their index entries, and keeps them as the order's in the
    // same transaction, for its confirmation: how many rows went.
    std::int64_t removeCallsOfDeletion(std::int64_t order, const std::vector<DeletedCall> &calls);
    // Every call the order deleted here, by this run and those before,
    // oldest first; none when it was never carried out here.
    std::vector<DeletedCall> callsDeletedBy(std::int64_t order) const;
    // The archive took the order's confirmation; when, if it did.
    void markDeletionConfirmed(std::int64_t order, Time when);
    std::optional<Time> deletionConfirmed(std::int64_t order) const;
    // Runs `steps` in one transaction: all of their writes or none.
    void write(const std::function<void()> &steps);

    // Recordings not removed by retention, oldest call first, after the
    // call `afterId`, at most `limit`: a sweep walks them a slice at a time.
    std::vector<StoredRecording> recordings(std::int64_t afterId, std::size_t limit) const;

    // The outbox: what the archive has neither acknowledged nor refused
    // yet, oldest call first, at most `limit`. A call goes before its
    // recording.
    std::vector<StoredCall> unsentCalls(std::size_t limit) const;
    // How many calls wait to be sent.
    std::int64_t unsentCount() const;
    // The archive refused the call (its answer named it): it waits no more.
    void markRefused(std::int64_t callId, Time when);
    // The archive acknowledged these calls as they were read: each is marked
    // sent at `when`, unless it changed since (its recording's hash, its
    // removal), which keeps it waiting. How many were marked.
    std::int64_t markSent(const std::vector<StoredCall> &sent, Time when);
    // Recordings of calls sent, closed and hashed, not removed by retention,
    // that the archive has neither taken nor refused, oldest call first,
    // after the call `afterId`.
    std::vector<StoredRecording> unsentRecordings(std::size_t limit,
                                                  std::int64_t afterId = 0) const;
    // How many recordings wait to be sent.
    std::int64_t unsentRecordingCount() const;
    // The archive took the recording, or refused it (its bytes are not its
    // hash's): marked unless its hash changed since it was read.
    bool markRecordingSent(const StoredRecording &recording, Time when);
    bool markRecordingRefused(const StoredRecording &recording, Time when);
    // The archive no longer has a call it acknowledged (it was restored
    // from an older backup): the call waits to be sent again, its recording
    // after it. Whether it had been sent.
    bool markUnsent(std::int64_t callId);

    // Where a run that follows the capture (its path, as the run names it)
    // resumes it, if one followed it before.
    std::optional<CaptureResume> captureResume(std::string_view capture) const;
    void setCaptureResume(std::string_view capture, const CaptureResume &resume);

    // A recording (its path as calls name it) of a call of the capture is
    // about to be created: marked begun before it exists, until its call is
    // kept (add) or the mark is dropped. One that no call names, after a run
    // was killed, is that run's unfinished file.
    void markRecordingBegun(std::string_view path, std::string_view capture);
    void dropRecordingBegun(std::string_view path);
    std::vector<std::string> recordingsBegun(std::string_view capture) const;
    // Whether a call names the recording, whatever retention did to it.
    bool namesRecording(std::string_view path) const;

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
};

} // namespace calls
