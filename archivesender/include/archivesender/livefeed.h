// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archivesender/archiveurl.h"
#include "callstore/callstore.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace archivesender {

class ArchiveClient;

struct LiveFeedSettings
{
    // The store whose alarms go, and whose outbox is told; none: neither.
    std::filesystem::path store;
    ArchiveUrl url;
    std::string token;
    // The trunks' changes go together at most this often, and the site is
    // heard at least this often when nothing changes.
    std::chrono::milliseconds interval{250};
    std::chrono::milliseconds heartbeat{10'000};
    // The pauses after a failure: the first, doubling up to the longest.
    std::chrono::milliseconds firstPause{1000};
    std::chrono::milliseconds longestPause{std::chrono::minutes(1)};
    std::chrono::seconds timeout{10};
    // Alarms and quarters of counts in one request, at most.
    std::size_t batch = 500;
};

// A site's trunks right now, sent to the archive's live view beside its
// calls (POST /api/sites/live), on a thread of its own: each trunk's
// changes (livestate's JSON) merged until the next request, a few a
// second at most, and the whole of every trunk at the first request and
// after each failure, so that the archive's state is whole again once it
// is reached. Also sends the store's alarms and error counts (POST
// /api/sites/alarms), each marked sent once the archive took it as read.
// What cannot go waits: the trunks' state as its latest, the alarms in the
// store. Quiet: the calls' sender tells the archive's outages.
class LiveFeed final
{
public:
    explicit LiveFeed(LiveFeedSettings settings);
    ~LiveFeed();
    LiveFeed(const LiveFeed &) = delete;
    LiveFeed &operator=(const LiveFeed &) = delete;

    // A trunk changed: its update (livestate::trunkJson since the last).
    void update(const nlohmann::json &trunk);
    // Requests the archive took: the trunks' states, and the alarms'.
    std::uint64_t statesSent() const { return statesSent_; }
    std::uint64_t alarmsSent() const { return alarmsSent_; }

private:
    void run();
    bool sendStates(bool heartbeatDue);
    bool sendAlarms();
    // The feed's own connection to the store, made when first needed.
    calls::CallStore &store();

    const LiveFeedSettings settings_;
    std::unique_ptr<ArchiveClient> client_;
    std::optional<calls::CallStore> store_;
    std::mutex mutex_;
    std::condition_variable wake_;
    // Every trunk whole, and what changed since the last request.
    std::map<int, nlohmann::json> whole_;
    std::map<int, nlohmann::json> changed_;
    bool snapshotDue_ = true;
    bool stopping_ = false;
    std::atomic<std::uint64_t> statesSent_ = 0;
    std::atomic<std::uint64_t> alarmsSent_ = 0;
    std::thread thread_;
};

} // namespace archivesender
