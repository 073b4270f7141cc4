// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archivesender/archiveurl.h"

#include "callstore/numberdeletion.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace archivesender {

class ArchiveClient;

// Why sending stopped, as data: each program words it in its own language.
struct SendingProblem
{
    enum class Kind {
        Unreachable, // no answer from the archive at `origin`; `detail` is the connection's error
        Answered,    // the archive answered `status`; `detail` is its own words
        NoneTaken,   // the archive acknowledged none of the calls sent
        StoreFailed, // the call store failed; `detail` is its error
    };
    Kind kind = Kind::Unreachable;
    std::string origin;
    int status = 0;
    std::string detail;

    // In English.
    std::string text() const;
};

// What a sender reports, on its own thread: sending stopped, or works
// again. Once each per outage, however many attempts.
struct SenderStatus
{
    enum class State {
        Stopped,      // the archive cannot be reached or fails: tried again later
        Resumed,      // the archive acknowledges again
        TokenRefused, // the archive does not know the token: nothing more is sent
    };
    State state = State::Resumed;
    // Why, when sending stopped.
    SendingProblem problem;

    // The line for the user, in English.
    std::string message() const;
};

// A recording that will not go: it is not offered again.
struct RefusedRecording
{
    std::string path; // in the recordings' folder
    std::int64_t callId = 0;
    // It is of no format the archive takes; else the archive refused it
    // (its bytes are not the hash it has).
    bool unreadable = false;
    // Why it cannot be read, or the archive's own words.
    std::string detail;

    // The line for the user, in English.
    std::string message() const;
};

// A recording whose file cannot be read now (its folder moved away for a
// moment, say): tried again later, after growing pauses. Told once.
struct UnreadableRecording
{
    std::string path; // in the recordings' folder
    std::int64_t callId = 0;
    std::string detail;

    // The line for the user, in English.
    std::string message() const;
};

// A call the archive refused, naming it in its answer to a batch: it is
// not offered again, and the others go on.
struct RefusedCall
{
    std::int64_t callId = 0;
    // The archive's own words about the call, e.g. "channel: must be an
    // integer from 1 to 30".
    std::string detail;

    // The line for the user, in English.
    std::string message() const;
};

// The archive ordered a number's calls deleted (a person asked it to): the
// site deleted its own copies, and confirmed. Told once per order, and at
// each look while recordings cannot be deleted.
struct DeletionCarriedOut
{
    std::int64_t order = 0;
    std::string number;
    // The calls the order deleted here, in this run and those before.
    std::size_t calls = 0;
    // Recordings that could not be deleted, with why: their calls stay,
    // and the order is carried out again at the next look.
    std::vector<calls::UndeletedRecording> failures;

    // The line for the user, in English.
    std::string message() const;
};

struct SenderSettings
{
    // The call store whose calls go, and where its recordings' paths lie.
    std::filesystem::path store;
    std::filesystem::path recordings;
    ArchiveUrl url;
    std::string token;
    // Calls in one request, and recordings read from the store at a time.
    std::size_t batch = 100;
    // The pauses after a failure: the first, doubling up to the longest.
    std::chrono::milliseconds firstPause{1000};
    std::chrono::milliseconds longestPause{std::chrono::minutes(5)};
    // How often the store is looked at when nothing woke the sender: a
    // recording hashed, a call marked by retention.
    std::chrono::milliseconds idleCheck{2000};
    // How long a request may wait for the archive.
    std::chrono::seconds timeout{30};
    // How often the archive is asked for deletion orders.
    std::chrono::milliseconds deletionsCheck{std::chrono::minutes(1)};
};

// The callbacks run on the sender's thread: a window marshals them to its
// own.
struct SenderCallbacks
{
    std::function<void(const SenderStatus &status)> status;
    std::function<void(const RefusedRecording &refused)> recordingRefused;
    std::function<void(const UnreadableRecording &unreadable)> recordingUnreadable;
    std::function<void(const RefusedCall &refused)> callRefused;
    std::function<void(const DeletionCarriedOut &done)> deletionCarriedOut{};
};

// Sends a store's calls to the archive on a thread of its own, beside the
// store's writer: the oldest unsent calls in batches, each marked sent
// only once the archive acknowledged it, then the recordings of calls
// sent. While the archive cannot be reached or fails, everything waits in
// the store and is tried again after growing pauses, oldest first.
class ArchiveSender final
{
public:
    ArchiveSender(SenderSettings settings, SenderCallbacks callbacks);
    // Stops at once, cutting a request in progress short: what was not
    // acknowledged stays unsent.
    ~ArchiveSender();
    ArchiveSender(const ArchiveSender &) = delete;
    ArchiveSender &operator=(const ArchiveSender &) = delete;

    // A call was stored: sends it now rather than at the next look.
    void wake();
    // Sends what waits now, until nothing more can go, for at most `limit`:
    // whether nothing is left.
    bool drain(std::chrono::milliseconds limit);
    // Sends what waits now until nothing more can go or sending stops (the
    // archive cannot be reached or fails, the token is refused): whether
    // nothing is left.
    bool sendAll();

private:
    class Worker;
    void run();
    // Wakes the sender and waits, at most until `deadline`, for a pass begun
    // after the call that sent nothing more, or one that failed when
    // `untilFailure`: whether nothing was left.
    bool hurry(std::optional<std::chrono::steady_clock::time_point> deadline, bool untilFailure);

    const SenderSettings settings_;
    const SenderCallbacks callbacks_;
    std::unique_ptr<ArchiveClient> client_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable passed_;
    // A call was stored; drain() is waiting.
    bool woken_ = false;
    bool hurried_ = false;
    // Passes over the store, numbered: the last that found nothing waiting,
    // the last that found nothing it could send now, the last that failed.
    std::uint64_t passesBegun_ = 0;
    std::uint64_t lastEmptyPass_ = 0;
    std::uint64_t lastIdlePass_ = 0;
    std::uint64_t lastFailedPass_ = 0;
    bool tokenRefused_ = false;
    std::atomic<bool> stopping_ = false;

    std::thread thread_;
};

} // namespace archivesender
