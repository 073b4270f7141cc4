// SPDX-License-Identifier: Apache-2.0
#include "callstorage.h"

#include "callstore/callstore.h"
#include "format/messages.h"

#include <cstdio>
#include <stdexcept>

namespace {
// How long a sweep waits for its marks to be in the store before it removes
// the files.
constexpr auto kMarksLimit = std::chrono::seconds(5);
// How often a sweep waiting for the writer's first opening of the store
// looks whether the window is going.
constexpr auto kOpeningPoll = std::chrono::milliseconds(100);
} // namespace

CallStorage::CallStorage(std::string site, const std::filesystem::path &file,
                         std::filesystem::path recordings, calls::RetentionPolicy retention,
                         const std::optional<ArchiveSettings> &archive, QObject *parent)
    : QObject(parent), site_(std::move(site)), file_(file), recordings_(std::move(recordings)),
      retention_(retention)
{
    calls::WriterSettings settings;
    settings.file = file_;
    settings.recordings = recordings_;
    calls::WriterCallbacks callbacks;
    callbacks.health = [this](const calls::StoreHealth &health) {
        const std::string file = health.file.string();
        switch (health.state) {
        case calls::StoreHealth::State::Failing:
            tell(msg::storeFailingText(file, health.reason), health.message());
            break;
        case calls::StoreHealth::State::Dropping:
            tell(msg::storeDroppingText(file), health.message());
            break;
        case calls::StoreHealth::State::Writing:
            tell(msg::storeWritingAgainText(file, health.dropped), health.message());
            break;
        }
    };
    callbacks.added = [this](const calls::StoredCall &call, bool isNew) {
        if (sender_)
            sender_->wake();
        QMetaObject::invokeMethod(
            this, [this, call, isNew] { emit callStored(call, isNew); }, Qt::QueuedConnection);
    };
    callbacks.refused = [this](const std::string &problem) {
        tell(msg::storeRefusedText(problem), problem);
    };
    // A store that has no figures to build (one the writer makes) says
    // nothing.
    callbacks.upgradeProgress =
        calls::inTenths([this, file = file_.string()](std::int64_t done, std::int64_t total) {
            if (total == 0)
                return;
            tell(done < total ? msg::storeBuildingFiguresText(file, done, total)
                              : msg::storeFiguresBuiltText(file, total),
                 {});
        });
    if (archive)
        startSending(*archive);
    writer_ = std::make_unique<calls::StoreWriter>(std::move(settings), std::move(callbacks));
    if (retains())
        sweeper_ = std::thread([this] { runSweeps(); });
}

CallStorage::~CallStorage()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    sweepAsked_.notify_all();
    if (sweeper_.joinable())
        sweeper_.join();
    // Commits what is queued before the window goes; what the archive has
    // not acknowledged goes at the next start.
    writer_.reset();
    sender_.reset();
}

void CallStorage::startSending(const ArchiveSettings &archive)
{
    archivesender::SenderSettings settings;
    settings.store = file_;
    settings.recordings = recordings_;
    settings.url = archive.url;
    settings.token = archive.token;
    archivesender::SenderCallbacks callbacks;
    callbacks.status = [this](const archivesender::SenderStatus &status) {
        switch (status.state) {
        case archivesender::SenderStatus::State::Stopped:
            tell(msg::archiveStoppedText(status.problem), status.message());
            break;
        case archivesender::SenderStatus::State::Resumed:
            tell(msg::archiveResumedText(), status.message());
            break;
        case archivesender::SenderStatus::State::TokenRefused:
            tell(msg::archiveTokenRefusedText(status.problem), status.message());
            break;
        }
    };
    callbacks.recordingRefused = [this](const archivesender::RefusedRecording &refused) {
        tell(msg::archiveRecordingRefusedText(refused), refused.message());
    };
    callbacks.recordingUnreadable = [this](const archivesender::UnreadableRecording &unreadable) {
        tell(msg::archiveRecordingUnreadableText(unreadable), unreadable.message());
    };
    callbacks.callRefused = [this](const archivesender::RefusedCall &refused) {
        tell(msg::archiveCallRefusedText(refused), refused.message());
    };
    callbacks.deletionCarriedOut = [this](const archivesender::DeletionCarriedOut &done) {
        tell(msg::archiveDeletionText(done), done.message());
    };
    sender_ =
        std::make_unique<archivesender::ArchiveSender>(std::move(settings), std::move(callbacks));
    feed_ = std::make_unique<archivesender::LiveFeed>(
        archivesender::LiveFeedSettings{file_, archive.url, archive.token});
}

void CallStorage::recordingWithheld(int port, std::string why)
{
    withheld_[port] = std::move(why);
}

void CallStorage::add(const calls::CallRecord &call)
{
    std::string withheld;
    if (auto found = withheld_.extract(call.port))
        withheld = std::move(found.mapped());
    try {
        writer_->add(site_, call, std::move(withheld));
    } catch (const std::invalid_argument &refusal) {
        tell(msg::storeRefusedText(refusal.what()), refusal.what());
    }
}

void CallStorage::liveChanged(const nlohmann::json &trunk)
{
    if (feed_)
        feed_->update(trunk);
}

void CallStorage::alarmChanged(const livestate::AlarmInterval &interval)
{
    writer_->alarmChanged(site_, interval);
}

void CallStorage::errorsCounted(const livestate::ErrorCounts &counts)
{
    writer_->errorsCounted(site_, counts);
}

void CallStorage::trunkHeardAgain(int board, calls::Time at)
{
    writer_->trunkHeardAgain(site_, board, at);
}

void CallStorage::recordingStarted(const std::string &path)
{
    const std::lock_guard lock(mutex_);
    openRecordings_.insert(path);
}

void CallStorage::recordingStopped(const std::string &path)
{
    {
        const std::lock_guard lock(mutex_);
        openRecordings_.erase(path);
    }
    writer_->recordingClosed(path);
}

void CallStorage::sweep(calls::Time now)
{
    if (!retains())
        return;
    {
        const std::lock_guard lock(mutex_);
        sweepAt_ = now;
    }
    sweepAsked_.notify_all();
}

void CallStorage::tell(std::string line, const std::string &onStandardError)
{
    if (!onStandardError.empty())
        std::fprintf(stderr, "e1logger: %s\n", onStandardError.c_str());
    QMetaObject::invokeMethod(
        this, [this, line = std::move(line)] { emit statusLine(line); }, Qt::QueuedConnection);
}

bool CallStorage::recordingOpen(const std::string &path)
{
    const std::lock_guard lock(mutex_);
    return openRecordings_.contains(path);
}

bool CallStorage::writerOpenedStore()
{
    while (!writer_->triedOpening(kOpeningPoll)) {
        const std::lock_guard lock(mutex_);
        if (stopping_)
            return false;
    }
    return true;
}

void CallStorage::runSweeps()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        sweepAsked_.wait(lock, [&] { return stopping_ || sweepAt_; });
        if (stopping_)
            return;
        const calls::Time now = *sweepAt_;
        sweepAt_.reset();
        lock.unlock();
        if (!writerOpenedStore())
            return;
        std::error_code missing;
        if (std::filesystem::exists(file_, missing)) {
            try {
                const calls::CallStore store(file_, calls::CallStore::OpenMode::ReadOnly);
                const calls::SweepResult result = calls::sweepRecordings(
                    store, recordings_, retention_, now,
                    [this](const std::string &path) { return recordingOpen(path); },
                    [this](std::vector<std::int64_t> ids, std::optional<calls::Time> when) {
                        if (when)
                            writer_->recordingsRemoved(std::move(ids), *when);
                        else
                            writer_->recordingsKept(std::move(ids));
                        // In the store before the files go; a store that
                        // cannot be written for now keeps the marks queued,
                        // and the space is freed all the same.
                        writer_->flush(kMarksLimit);
                    });
                for (const std::string &failure : result.failures)
                    tell(msg::retentionFailureText(failure), failure);
                tell(msg::retentionSweepText(result.files, result.bytes), {});
            } catch (const calls::StoreError &error) {
                tell(msg::retentionFailureText(error.what()), error.what());
            }
        } else {
            tell(msg::retentionSweepText(0, 0), {});
        }
        lock.lock();
    }
}
