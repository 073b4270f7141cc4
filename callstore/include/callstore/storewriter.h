// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callrecord/callrecord.h"
#include "callstore/callstore.h"
#include "callstore/storedcall.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace calls {

// What a writer reports, on its own thread: the store stopped being
// written, or works again. Once each per outage, however many retries.
struct StoreHealth
{
    enum class State {
        Failing,  // "cannot write the store FILE: reason"
        Dropping, // the queue is full: calls from now on are lost
        Writing,  // written again; `dropped` calls were lost meanwhile
    };
    State state = State::Writing;
    std::filesystem::path file;
    std::string reason;
    std::int64_t dropped = 0;

    // The line for the user, in English.
    std::string message() const;
};

struct WriterSettings
{
    std::filesystem::path file;
    // Where the relative paths given to recordingClosed() lie.
    std::filesystem::path recordings;
    // How often a store that cannot be written is tried again.
    std::chrono::milliseconds retryInterval{3000};
    // How long a write waits for another program holding the store.
    std::chrono::milliseconds busyTimeout{5000};
    // Calls and recordings waiting to be written, at most. About 100 000
    // calls of a few hundred bytes: hours of a busy site's outage. Past it,
    // new calls are dropped (and counted) and the queue keeps the oldest.
    std::size_t maxQueued = 100'000;
    // How long the destructor waits for what is queued.
    std::chrono::milliseconds exitLimit{5000};
};

// The callbacks run on the writer's thread: a window marshals them to its
// own. None may call back into the writer's flush().
struct WriterCallbacks
{
    // A call is in the store, with its id; `isNew` is false when the same
    // call (site, board, channel, seizure) was there already.
    std::function<void(const StoredCall &call, bool isNew)> added;
    std::function<void(const StoreHealth &health)> health;
    // Something the store will never take: a call it refuses, a recording
    // whose hash cannot be made. One line, in English.
    std::function<void(const std::string &problem)> refused;
    // How far the build of an older store's traffic figures has come, as
    // the writer opens the store: every report (calls::inTenths thins them).
    UpgradeProgress upgradeProgress;
};

// Writes calls to the store on a thread of its own, so that the caller
// never waits for the disk: what is added is committed within a second, in
// one transaction with whatever else arrived meanwhile. One writer per store
// in a process. The store is opened (created if missing) on the writer's
// thread as it starts; while it cannot be written, calls wait in the queue
// and the writer tries again every retryInterval.
class StoreWriter final
{
public:
    StoreWriter(WriterSettings settings, WriterCallbacks callbacks);
    // Commits what is queued, waiting at most settings.exitLimit.
    ~StoreWriter();
    StoreWriter(const StoreWriter &) = delete;
    StoreWriter &operator=(const StoreWriter &) = delete;

    // Queues a finished call. Never blocks on the store, never touches the
    // disk. Throws std::invalid_argument for a record no store can keep
    // (no site, channel outside 1–30).
    // A call whose recording could not be written says why in
    // `recordingFailure`.
    void add(std::string site, CallRecord call, std::string recordingFailure = {});
    // The recording (relative to settings.recordings) is complete: its
    // SHA-256 is set beside its call. Without `sha256` the writer hashes the
    // file on its own thread. The call may be added before or after.
    void recordingClosed(std::string path, std::string sha256 = {});
    // Retention removed the recordings of these calls at `when`, or kept
    // them after all (their files could not be removed).
    void recordingsRemoved(std::vector<std::int64_t> callIds, Time when);
    void recordingsKept(std::vector<std::int64_t> callIds);
    // Where a run that follows the capture again resumes it: kept once what
    // was queued before it is. Not counted against maxQueued; one queued
    // right after another of the capture takes its place.
    void captureResumes(std::string capture, CaptureResume resume);
    // A trunk's alarm interval began or ended; a quarter of a span's error
    // counts is over; a trunk's first hearing in this run, which ends the
    // intervals a run before left open (CallStore::closeOpenAlarms).
    void alarmChanged(std::string site, livestate::AlarmInterval interval);
    void errorsCounted(std::string site, livestate::ErrorCounts counts);
    void trunkHeardAgain(std::string site, int trunk, Time at);
    // Waits until everything queued before it is committed, at most
    // `limit`: false when some is still waiting.
    bool flush(std::chrono::milliseconds limit);
    // Waits until the writer has first tried to open the store (making it
    // when missing), at most `limit`: whether it has. Another connection of
    // the process opens the store after it, not while it is being made.
    bool triedOpening(std::chrono::milliseconds limit);

private:
    struct CallItem
    {
        std::string site;
        CallRecord call;
        std::string recordingFailure;
    };
    struct RecordingItem
    {
        std::string path;
        std::string sha256;
    };
    struct RemovalItem
    {
        std::vector<std::int64_t> callIds;
        // None: kept after all.
        std::optional<Time> when;
    };
    struct ResumeItem
    {
        std::string capture;
        CaptureResume resume;
    };
    struct AlarmItem
    {
        std::string site;
        std::variant<livestate::AlarmInterval, livestate::ErrorCounts> what;
    };
    struct TrunkItem
    {
        std::string site;
        int trunk;
        Time at;
    };
    using What =
        std::variant<CallItem, RecordingItem, RemovalItem, ResumeItem, AlarmItem, TrunkItem>;
    struct Item
    {
        std::uint64_t sequence;
        std::chrono::steady_clock::time_point queuedAt;
        What what;
    };
    class Worker;

    void enqueue(What what);
    void run();

    const WriterSettings settings_;
    const WriterCallbacks callbacks_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable committed_;
    std::deque<Item> queue_;
    // Items taken by the writer and not yet committed.
    std::size_t inFlight_ = 0;
    std::uint64_t lastQueued_ = 0;
    std::uint64_t lastCommitted_ = 0;
    std::int64_t dropped_ = 0;
    bool hurry_ = false;
    bool stopping_ = false;
    bool triedOpening_ = false;
    std::chrono::steady_clock::time_point stopBy_;

    std::thread thread_;
};

} // namespace calls
