// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archive/database.h"
#include "archive/recordingstore.h"
#include "archive/server.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace e1archive {

// While it lives, the sites' retention is applied on a thread of its own:
// at once, then every hour. What it could not remove is told on standard
// error and tried again at the next run.
class RetentionSchedule final
{
public:
    static constexpr std::chrono::hours kEvery{1};

    RetentionSchedule(archive::Database &database, const archive::ServerSettings &settings);
    // Waits for a run in progress to end.
    ~RetentionSchedule();
    RetentionSchedule(const RetentionSchedule &) = delete;
    RetentionSchedule &operator=(const RetentionSchedule &) = delete;

private:
    void run();

    archive::Database &database_;
    std::unique_ptr<archive::RecordingStore> recordings_;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace e1archive
