// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "windowsettings.h"

#include "archivesender/archivesender.h"
#include "archivesender/livefeed.h"
#include "callrecord/callrecord.h"
#include "callstore/retention.h"
#include "callstore/storewriter.h"

#include <QObject>

#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

// The window's call store: the calls it saw end, their recordings' hashes
// and the retention of its recordings. Writes go through one StoreWriter,
// sweeps run on a thread of their own; neither ever holds up the UI thread.
// With an archive, the calls and their recordings are sent there from the
// store by an ArchiveSender beside the writer. What the store and the
// sender have to say comes back as status lines, on the UI thread.
class CallStorage final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CallStorage)

public:
    // `recordings` is the folder the calls' recording paths are relative to.
    CallStorage(std::string site, const std::filesystem::path &file,
                std::filesystem::path recordings, calls::RetentionPolicy retention,
                const std::optional<ArchiveSettings> &archive = std::nullopt,
                QObject *parent = nullptr);
    ~CallStorage() override;

    void add(const calls::CallRecord &call);
    // The port's call is not recorded, and why: kept with it when it is
    // stored.
    void recordingWithheld(int port, std::string why);
    // A recording (relative path) is being written: no sweep removes it.
    void recordingStarted(const std::string &path);
    // It is closed: its SHA-256 goes beside its call.
    void recordingStopped(const std::string &path);
    // A trunk's changes (livestate::trunkJson since the last), for the
    // archive's live view, when there is an archive.
    void liveChanged(const nlohmann::json &trunk);
    bool sendsLive() const { return feed_ != nullptr; }
    // A trunk's alarm interval began or ended, a span's quarter of error
    // counts is over, a board is heard for the first time in this run:
    // kept in the store (CallStore::keepAlarm, closeOpenAlarms).
    void alarmChanged(const livestate::AlarmInterval &interval);
    void errorsCounted(const livestate::ErrorCounts &counts);
    void trunkHeardAgain(int board, calls::Time at);
    // Removes what the retention no longer keeps, on the sweeps' thread; a
    // sweep asked for while one runs is done after it. Nothing without a
    // retention rule.
    void sweep(calls::Time now);
    bool retains() const { return retention_.days || retention_.gigabytes; }
    const std::filesystem::path &file() const { return file_; }
    const std::filesystem::path &recordings() const { return recordings_; }

signals:
    // A line for the status pane, in Windows-1252.
    void statusLine(const std::string &line);
    // A call is in the store; `isNew` is false when it was there already.
    void callStored(const calls::StoredCall &call, bool isNew);

private:
    // Called from any thread; what also goes to standard error, if anything.
    void tell(std::string line, const std::string &onStandardError);
    bool recordingOpen(const std::string &path);
    // Waits until the writer has first opened the store: it makes it, or
    // builds an older one's figures, before a sweep opens it. False when
    // the window goes first.
    bool writerOpenedStore();
    void startSending(const ArchiveSettings &archive);
    void runSweeps();

    const std::string site_;
    const std::filesystem::path file_;
    const std::filesystem::path recordings_;
    const calls::RetentionPolicy retention_;
    // Why each port's call in progress is not recorded, until it is stored.
    std::map<int, std::string> withheld_;

    std::mutex mutex_;
    std::condition_variable sweepAsked_;
    std::set<std::string> openRecordings_;
    std::optional<calls::Time> sweepAt_;
    bool stopping_ = false;

    // Gone after the writer, which wakes it.
    std::unique_ptr<archivesender::ArchiveSender> sender_;
    std::unique_ptr<archivesender::LiveFeed> feed_;
    std::unique_ptr<calls::StoreWriter> writer_;
    std::thread sweeper_;
};
