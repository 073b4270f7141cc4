// SPDX-License-Identifier: Apache-2.0
#include "retentionschedule.h"

#include "archive/audit.h"
#include "archive/encryptedrecordings.h"
#include "archive/retention.h"

#include <cstdio>

namespace e1archive {

// Applies the retention repeatedly on a background thread that starts in the constructor and is
// joined in the destructor. The thread is the last member declared, so the store, mutex and flag
// it uses exist before it starts. The database is held by reference and must outlive this object.
RetentionSchedule::RetentionSchedule(archive::Database &database,
                                     const archive::ServerSettings &settings)
    : database_(database), recordings_(std::make_unique<archive::EncryptedRecordings>(
                               archive::folderRecordings(settings.recordings), settings.keys)),
      thread_([this] { run(); })
{
}

RetentionSchedule::~RetentionSchedule()
{
    {
        // Set under the mutex, so the change cannot fall between the loop's check of the flag and
        // its wait, where the notification would be lost.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stop_.notify_all();
    thread_.join();
}

void RetentionSchedule::run()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // Released during the run, so the destructor can set the flag meanwhile; the run still
        // ends before the join returns.
        lock.unlock();
        try {
            const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
            const archive::RetentionRun done = archive::applyRetention(
                database_, *recordings_, now, {"e1archive", archive::kFromSchedule});
            for (const std::string &failure : done.failures)
                std::fprintf(stderr, "e1archive: retention: %s\n", failure.c_str());
        } catch (const std::exception &error) {
            std::fprintf(stderr, "e1archive: retention could not run: %s\n", error.what());
        }
        lock.lock();
        // The predicate ignores spurious wakeups and returns at once when the stop came during the
        // run. The hour counts from the end of a run.
        stop_.wait_for(lock, kEvery, [this] { return stopping_; });
    }
}

} // namespace e1archive
