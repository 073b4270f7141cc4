// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archivesender/archivesender.h"

#include "storefixture.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace archivesender::test {

// A sender of a store to the archive at `url`, with short pauses, and every
// report it makes kept as its line for the user.
class SenderReports final
{
public:
    // Only fills the settings: nothing is sent, and sender() has nothing to give, until start().
    SenderReports(const std::filesystem::path &store, const std::filesystem::path &recordings,
                  const std::string &url)
    {
        settings_.store = store;
        settings_.recordings = recordings;
        settings_.url = parseArchiveUrl(url);
        settings_.token = "token";
        settings_.firstPause = std::chrono::milliseconds(20);
        settings_.longestPause = std::chrono::milliseconds(200);
        settings_.idleCheck = std::chrono::milliseconds(20);
        settings_.timeout = std::chrono::seconds(10);
    }

    // Reports of all four kinds become lines of one list, in the order they are kept. The
    // callbacks hold this object's address, so it must outlive the sender.
    void start()
    {
        SenderCallbacks callbacks;
        callbacks.status = [this](const SenderStatus &status) {
            // Only Resumed is told apart; the problem behind a stop is not kept.
            keep(status.state == SenderStatus::State::Resumed ? "resumed" : "stopped");
        };
        callbacks.recordingRefused = [this](const RefusedRecording &refused) {
            keep(refused.message());
        };
        callbacks.recordingUnreadable = [this](const UnreadableRecording &unreadable) {
            keep(unreadable.message());
        };
        callbacks.callRefused = [this](const RefusedCall &refused) { keep(refused.message()); };
        sender_.emplace(settings_, callbacks);
        sender_->wake();
    }
    // Destroys the sender but leaves the lines to be read; sender() must not be called after it.
    void stop() { sender_.reset(); }
    ArchiveSender &sender() { return *sender_; }

    // Waits until `count` reports were made: whether they were.
    bool reported(std::size_t count)
    {
        // Each look takes the lock inside lines() and lets it go, so keep() can add a report
        // between looks.
        return calls::test::waitUntil([&] { return lines().size() >= count; });
    }
    std::vector<std::string> lines() const
    {
        const std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    void keep(std::string line)
    {
        const std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }

    SenderSettings settings_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    // Declared last, so destroyed first: its callbacks use mutex_ and lines_, which must still
    // exist while it ends.
    std::optional<ArchiveSender> sender_;
};

} // namespace archivesender::test
