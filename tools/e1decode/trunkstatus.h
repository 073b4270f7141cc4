// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callstore/storewriter.h"
#include "e1/decoder/decodersink.h"
#include "livestate/metrics.h"
#include "livestate/trunk.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace e1decode {

// The trunk right now, from the decoder's reports (livestate/): written
// each second as JSON (--status) and as metrics for the node exporter's
// textfile collector (--metrics), each file replaced whole; its alarms'
// intervals and quarters of error counts kept in the store; its changes
// handed to the archive's live view.
class TrunkStatus final : public e1::DecoderSink
{
public:
    struct Outputs
    {
        std::optional<std::filesystem::path> status;
        std::optional<std::filesystem::path> metrics;
        // The store's writer, with the site its calls are kept under.
        calls::StoreWriter *store = nullptr;
        std::string site;
        // The trunk's changes since the last, as livestate::trunkJson
        // gives them, about four times a second.
        std::function<void(const nlohmann::json &update)> changed;
        // The program's own figures, added to the trunk's metrics.
        std::function<void(livestate::Exposition &metrics)> programMetrics;
    };

    // `name`: the capture's. A followed capture's time goes on with the
    // clock between its events; a replay's moves with its events only.
    TrunkStatus(Outputs outputs, std::string name, bool follow);
    // Finishes, and writes the files a last time.
    ~TrunkStatus() override;
    TrunkStatus(const TrunkStatus &) = delete;
    TrunkStatus &operator=(const TrunkStatus &) = delete;

    void event(const e1::Event &event) override;
    void registerEnded(const calls::CallRecord &call) override;
    // The captures are over: the last quarter is counted as far as heard.
    void finish();

private:
    void run();
    // Under the lock: the trunk's time now.
    calls::Time now() const;
    void writeFiles(calls::Time now);
    void keep(const livestate::AlarmInterval &interval);
    void keep(const livestate::ErrorCounts &counts);

    Outputs outputs_;
    bool follow_;
    mutable std::mutex mutex_;
    livestate::Trunk trunk_;
    // The newest capture time heard, and when it was heard.
    std::optional<calls::Time> heard_;
    std::chrono::steady_clock::time_point heardAt_;
    std::uint64_t versionSent_ = 0;
    bool finished_ = false;
    // Whether a file that could not be written was told.
    bool statusTold_ = false;
    bool metricsTold_ = false;
    bool stopping_ = false;
    std::condition_variable wake_;
    std::thread thread_;
};

} // namespace e1decode
