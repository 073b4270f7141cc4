// SPDX-License-Identifier: Apache-2.0
#include "archivesender/archivesender.h"

#include "archiveanswers.h"
#include "archiveclient.h"
#include "archivesender/retrypause.h"

#include "calljson/calljson.h"
#include "callrecord/utctime.h"
#include "callstore/callstore.h"
#include "callstore/numberdeletion.h"
#include "callstore/recordingreader.h"
#include "jsonreader/jsonerror.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <optional>
#include <regex>
#include <set>

#include <pthread.h>
#include <signal.h>

namespace archivesender {

namespace {

enum class Outcome {
    Sent,         // something was acknowledged or refused: more may wait
    Empty,        // nothing waits
    Waiting,      // what waits cannot go now (a recording that cannot be read)
    Failed,       // the archive or the store failed: try again later
    TokenRefused, // the archive does not know the token
};

struct Pass
{
    Outcome outcome = Outcome::Empty;
    SendingProblem problem;
};

bool refusesToken(int status)
{
    return status == 401 || status == 403;
}

SendingProblem whyFailed(const ArchiveUrl &url, const Reply &reply)
{
    if (reply.status == 0)
        return {SendingProblem::Kind::Unreachable, url.origin(), 0, reply.body};
    return {SendingProblem::Kind::Answered, url.origin(), reply.status, archivesWords(reply)};
}

// An answer of the archive's that the sender cannot read is the archive's
// failure, as any other.
SendingProblem unreadable(const ArchiveUrl &url, const Reply &reply,
                          const jsonreader::JsonError &error)
{
    return {SendingProblem::Kind::Answered, url.origin(), reply.status,
            std::string("its answer cannot be read: ") + error.what()};
}

Pass failed(SendingProblem::Kind kind, std::string detail = {})
{
    return {Outcome::Failed, {kind, {}, 0, std::move(detail)}};
}

// The call a refused batch's answer names, "calls[3].channel: must be …":
// its place in the batch and what is wrong with it.
std::optional<std::pair<std::size_t, std::string>> callNamed(const std::string &words,
                                                             std::size_t batch)
{
    static const std::regex named(R"(^calls\[([0-9]{1,9})\]\.?(.*)$)");
    std::smatch match;
    if (!std::regex_match(words, match, named))
        return std::nullopt;
    const std::size_t place = std::stoul(match[1]);
    if (place >= batch)
        return std::nullopt;
    return std::pair{place, match[2].str()};
}

// A deletion's confirmation: {"calls": [{"id", "start", "recording_sha256"}]}.
std::string confirmation(const std::vector<calls::DeletedCall> &deleted)
{
    nlohmann::json calls = nlohmann::json::array();
    for (const calls::DeletedCall &call : deleted)
        calls.push_back({{"id", call.id},
                         {"start", calls::formatUtc(call.start)},
                         {"recording_sha256", call.recordingSha256.empty()
                                                  ? nlohmann::json()
                                                  : nlohmann::json(call.recordingSha256)}});
    return nlohmann::json{{"calls", calls}}.dump();
}

calls::Time now()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

std::string SendingProblem::text() const
{
    switch (kind) {
    case Kind::Unreachable:
        return "the archive at " + origin + " cannot be reached (" + detail + ")";
    case Kind::Answered:
        return "the archive answered " + std::to_string(status) + ": " + detail;
    case Kind::NoneTaken:
        return "the archive acknowledged none of the calls sent";
    case Kind::StoreFailed:
        break;
    }
    return detail;
}

std::string SenderStatus::message() const
{
    switch (state) {
    case State::Stopped:
        return "sending to the archive stopped: " + problem.text() +
               "; the calls wait in the store and go when it answers";
    case State::TokenRefused:
        return "sending to the archive stopped: it refused the site's token (" + problem.text() +
               "); check the token";
    case State::Resumed:
        break;
    }
    return "sending to the archive resumed";
}

std::string RefusedRecording::message() const
{
    return "the recording " + path + " of call " + std::to_string(callId) +
           " is not sent to the archive: " +
           (unreadable ? "it cannot be read: " : "the archive refused it: ") + detail;
}

std::string UnreadableRecording::message() const
{
    return "the recording " + path + " of call " + std::to_string(callId) +
           " cannot be read now (" + detail + "); it goes to the archive once it can be read";
}

std::string DeletionCarriedOut::message() const
{
    std::string text = "the archive's deletion order " + std::to_string(order) + " of " + number +
                       ": " + std::to_string(calls) + " calls deleted here";
    for (const calls::UndeletedRecording &failure : failures)
        text += "; cannot delete " + failure.path + ": " + failure.reason + " (tried again later)";
    return text;
}

std::string RefusedCall::message() const
{
    return "the call " + std::to_string(callId) +
           " is not sent to the archive: the archive refused it: " + detail;
}

// The sender thread's own state: its connection to the store, the pauses,
// the outage it reported.
class ArchiveSender::Worker
{
public:
    Worker(const SenderSettings &settings, const SenderCallbacks &callbacks, ArchiveClient &client,
           const std::atomic<bool> &stopping)
        : settings_(settings), callbacks_(callbacks), client_(client), stopping_(stopping),
          pause_(settings.firstPause, settings.longestPause)
    {
    }

    Pass pass()
    {
        try {
            // The store's writer makes it: until then nothing waits.
            if (!store_ && !std::filesystem::exists(settings_.store))
                return {Outcome::Empty, {}};
            if (!store_)
                store_.emplace(settings_.store, calls::CallStore::OpenMode::MustExist);
            carryOutDeletions();
            Pass sent = sendCalls();
            if (sent.outcome != Outcome::Empty)
                return sent;
            return sendRecordings();
        } catch (const calls::StoreError &error) {
            store_.reset();
            return failed(SendingProblem::Kind::StoreFailed, error.what());
        } catch (const std::exception &error) {
            return failed(SendingProblem::Kind::StoreFailed, error.what());
        }
    }

    // Reports the outcome once per outage: the pause before the next pass.
    std::chrono::milliseconds after(const Pass &pass)
    {
        switch (pass.outcome) {
        case Outcome::Sent:
        case Outcome::Empty:
            pause_.afterSuccess();
            if (failing_) {
                failing_ = false;
                report({SenderStatus::State::Resumed, {}});
            }
            return pass.outcome == Outcome::Sent ? std::chrono::milliseconds(0)
                                                 : settings_.idleCheck;
        case Outcome::Waiting:
            return settings_.idleCheck;
        case Outcome::Failed:
            if (!failing_) {
                failing_ = true;
                report({SenderStatus::State::Stopped, pass.problem});
            }
            return pause_.afterFailure();
        case Outcome::TokenRefused:
            report({SenderStatus::State::TokenRefused, pass.problem});
            break;
        }
        return std::chrono::milliseconds::max();
    }

private:
    // Asks the archive, now and then, what it orders deleted, deletes the
    // site's copies (before they are sent, too) and confirms. An archive
    // that cannot be asked now is asked at the next look; calls' sending
    // tells its outages.
    void carryOutDeletions()
    {
        const auto looked = std::chrono::steady_clock::now();
        if (looked < nextDeletionsCheck_)
            return;
        nextDeletionsCheck_ = looked + settings_.deletionsCheck;
        const Reply reply = client_.getDeletions();
        if (reply.status != 200)
            return;
        std::vector<DeletionOrder> orders;
        try {
            orders = deletionOrders(reply);
        } catch (const jsonreader::JsonError &) {
            return;
        }
        for (const DeletionOrder &order : orders) {
            const calls::NumberDeletion done =
                calls::deleteCallsOfNumber(*store_, settings_.recordings, order.id, order.number,
                                           order.from, order.to, order.kept);
            // Every call the order deleted here, now and in runs before that
            // stopped before the archive had their confirmation.
            const std::vector<calls::DeletedCall> deleted = store_->callsDeletedBy(order.id);
            if (!done.failures.empty()) {
                tell({order.id, order.number, deleted.size(), done.failures});
                continue;
            }
            if (client_.confirmDeletion(order.id, confirmation(deleted)).status != 200)
                continue;
            store_->markDeletionConfirmed(order.id, now());
            tell({order.id, order.number, deleted.size(), {}});
        }
    }

    void tell(const DeletionCarriedOut &done) const
    {
        if (callbacks_.deletionCarriedOut)
            callbacks_.deletionCarriedOut(done);
    }

    Pass sendCalls()
    {
        const auto waiting = store_->unsentCalls(settings_.batch);
        if (waiting.empty())
            return {Outcome::Empty, {}};
        // A text that is not UTF-8 (a path from another system) goes with
        // U+FFFD in place of its bad bytes rather than holding up the outbox.
        const Reply reply = client_.postCalls(calls::callsJson(waiting).dump(
            -1, ' ', false, nlohmann::json::error_handler_t::replace));
        // A call the archive cannot take refuses its whole batch, and the
        // answer names it: it alone stops waiting, and the others go on.
        if (reply.status == 400) {
            if (const auto named = callNamed(archivesWords(reply), waiting.size())) {
                const std::int64_t id = waiting[named->first].id;
                store_->markRefused(id, now());
                if (callbacks_.callRefused)
                    callbacks_.callRefused({id, named->second});
                return {Outcome::Sent, {}};
            }
        }
        if (reply.status != 200)
            return failure(reply);
        std::set<std::int64_t> taken;
        try {
            taken = takenIds(reply);
        } catch (const jsonreader::JsonError &error) {
            return {Outcome::Failed, unreadable(settings_.url, reply, error)};
        }
        std::vector<calls::StoredCall> acknowledged;
        std::copy_if(waiting.begin(), waiting.end(), std::back_inserter(acknowledged),
                     [&](const calls::StoredCall &call) { return taken.contains(call.id); });
        if (acknowledged.empty())
            return failed(SendingProblem::Kind::NoneTaken);
        store_->markSent(acknowledged, now());
        return {Outcome::Sent, {}};
    }

    // Walks the recordings that wait, oldest first, past those that cannot
    // be read now, until one slice of them sent something.
    Pass sendRecordings()
    {
        bool sent = false;
        bool waiting = false;
        std::int64_t after = 0;
        while (!sent && !stopping_) {
            const auto slice = store_->unsentRecordings(settings_.batch, after);
            if (slice.empty())
                break;
            for (const calls::StoredRecording &recording : slice) {
                if (stopping_)
                    break;
                after = recording.callId;
                if (!due(recording.callId)) {
                    waiting = true;
                    continue;
                }
                std::optional<Pass> stopped;
                switch (sendRecording(recording, stopped)) {
                case Upload::Gone:
                    sent = true;
                    break;
                case Upload::Unreadable:
                    waiting = true;
                    break;
                case Upload::Stopped:
                    return *stopped;
                }
            }
        }
        if (sent)
            return {Outcome::Sent, {}};
        return {waiting ? Outcome::Waiting : Outcome::Empty, {}};
    }

    enum class Upload {
        Gone,       // taken, refused, or its call goes again first
        Unreadable, // its file cannot be read now: tried again later
        Stopped,    // the archive failed: sending stops
    };

    Upload sendRecording(const calls::StoredRecording &recording, std::optional<Pass> &stopped)
    {
        const audiofile::Format *format = audiofile::formatOfFile(recording.path);
        if (!format) {
            refuse(recording, true, "no recording format has its name's extension");
            return Upload::Gone;
        }
        Reply reply;
        try {
            const calls::RecordingReader reader(settings_.recordings, recording.path);
            reply = client_.putRecording(recording.callId, reader, *format);
        } catch (const calls::RecordingUnreadable &error) {
            cannotRead(recording, error.what());
            return Upload::Unreadable;
        }
        unreadable_.erase(recording.callId);
        if (reply.status == 422) {
            refuse(recording, false, archivesWords(reply));
            return Upload::Gone;
        }
        // The archive lost the call (restored from an older backup): the
        // call goes again, then its recording. Lost again right after, the
        // archive is failing.
        if (reply.status == 404 && resentCalls_.insert(recording.callId).second) {
            store_->markUnsent(recording.callId);
            return Upload::Gone;
        }
        if (reply.status != 200) {
            stopped = failure(reply);
            return Upload::Stopped;
        }
        resentCalls_.erase(recording.callId);
        store_->markRecordingSent(recording, now());
        return Upload::Gone;
    }

    // Whether a recording that could not be read is due to be tried again.
    bool due(std::int64_t callId) const
    {
        const auto found = unreadable_.find(callId);
        return found == unreadable_.end() ||
               std::chrono::steady_clock::now() >= found->second.nextAttempt;
    }

    // Told the first time; tried again after growing pauses.
    void cannotRead(const calls::StoredRecording &recording, std::string detail)
    {
        auto [found, first] = unreadable_.try_emplace(
            recording.callId,
            Unreadable{RetryPause(settings_.firstPause, settings_.longestPause), {}});
        found->second.nextAttempt =
            std::chrono::steady_clock::now() + found->second.pause.afterFailure();
        if (first && callbacks_.recordingUnreadable)
            callbacks_.recordingUnreadable({recording.path, recording.callId, std::move(detail)});
    }

    Pass failure(const Reply &reply) const
    {
        if (refusesToken(reply.status))
            return {Outcome::TokenRefused, whyFailed(settings_.url, reply)};
        return {Outcome::Failed, whyFailed(settings_.url, reply)};
    }

    void refuse(const calls::StoredRecording &recording, bool unreadable, std::string detail)
    {
        store_->markRecordingRefused(recording, now());
        if (callbacks_.recordingRefused)
            callbacks_.recordingRefused(
                {recording.path, recording.callId, unreadable, std::move(detail)});
    }

    void report(const SenderStatus &status) const
    {
        if (callbacks_.status)
            callbacks_.status(status);
    }

    const SenderSettings &settings_;
    const SenderCallbacks &callbacks_;
    ArchiveClient &client_;
    const std::atomic<bool> &stopping_;
    std::optional<calls::CallStore> store_;
    RetryPause pause_;
    bool failing_ = false;
    // Calls sent again because the archive had lost them, until their
    // recordings are taken.
    std::set<std::int64_t> resentCalls_;
    // Recordings whose files could not be read, by call, and when each is
    // tried again.
    struct Unreadable
    {
        RetryPause pause;
        std::chrono::steady_clock::time_point nextAttempt;
    };
    std::map<std::int64_t, Unreadable> unreadable_;
    // When the archive is next asked for deletion orders.
    std::chrono::steady_clock::time_point nextDeletionsCheck_;
};

ArchiveSender::ArchiveSender(SenderSettings settings, SenderCallbacks callbacks)
    : settings_(std::move(settings)), callbacks_(std::move(callbacks)),
      client_(std::make_unique<ArchiveClient>(settings_.url, settings_.token, settings_.timeout)),
      thread_([this] { run(); })
{
}

ArchiveSender::~ArchiveSender()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    client_->stop();
    thread_.join();
}

void ArchiveSender::wake()
{
    {
        const std::lock_guard lock(mutex_);
        woken_ = true;
    }
    wake_.notify_all();
}

bool ArchiveSender::drain(std::chrono::milliseconds limit)
{
    return hurry(std::chrono::steady_clock::now() + limit, false);
}

bool ArchiveSender::sendAll()
{
    return hurry(std::nullopt, true);
}

bool ArchiveSender::hurry(std::optional<std::chrono::steady_clock::time_point> deadline,
                          bool untilFailure)
{
    std::unique_lock lock(mutex_);
    // A pass begun before now may have looked at the store before the
    // caller's last calls were in it.
    const std::uint64_t firstPass = passesBegun_ + 1;
    woken_ = true;
    hurried_ = true;
    wake_.notify_all();
    const auto ended = [&] {
        return lastIdlePass_ >= firstPass || tokenRefused_ ||
               (untilFailure && lastFailedPass_ >= firstPass);
    };
    if (deadline)
        passed_.wait_until(lock, *deadline, ended);
    else
        passed_.wait(lock, ended);
    return lastEmptyPass_ >= firstPass && !tokenRefused_;
}

void ArchiveSender::run()
{
    // Named for top -H and the sending benchmark.
    pthread_setname_np(pthread_self(), "archive-sender");
    // A write to a connection the archive has closed (it answers an upload
    // before reading it, and hangs up) then fails with EPIPE, the archive's
    // outage, instead of raising SIGPIPE, which would end the whole process
    // that hosts the sender.
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
    Worker worker(settings_, callbacks_, *client_, stopping_);
    std::unique_lock lock(mutex_);
    // The writer opens the store, or makes it, as it starts: the first look
    // waits for a call stored or the first check.
    wake_.wait_for(lock, settings_.idleCheck, [&] { return stopping_ || woken_ || hurried_; });
    while (!stopping_) {
        const std::uint64_t number = ++passesBegun_;
        woken_ = false;
        hurried_ = false;
        lock.unlock();
        const Pass pass = worker.pass();
        if (stopping_)
            break;
        const auto pause = worker.after(pass);
        lock.lock();
        if (pass.outcome == Outcome::Empty)
            lastEmptyPass_ = number;
        if (pass.outcome == Outcome::Empty || pass.outcome == Outcome::Waiting)
            lastIdlePass_ = number;
        if (pass.outcome == Outcome::Failed)
            lastFailedPass_ = number;
        tokenRefused_ = pass.outcome == Outcome::TokenRefused;
        passed_.notify_all();
        if (tokenRefused_) {
            wake_.wait(lock, [&] { return stopping_.load(); });
            break;
        }
        // A new call cuts an idle wait short, not a failure's pause: a busy
        // site would otherwise try the archive with every call.
        const bool failed = pass.outcome == Outcome::Failed;
        wake_.wait_for(lock, pause, [&] { return stopping_ || hurried_ || (woken_ && !failed); });
    }
}

} // namespace archivesender
