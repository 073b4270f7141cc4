// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "livestate/trunk.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// When the live tests' trunks are heard.
inline constexpr calls::Time kAt = calls::seconds(1'800'000'000);
// Trunk 1 with an incoming call answered on channel 3 at kAt + 2.
livestate::Trunk trunkWithACall();

// The events of a stream of /api/live as they come, on a thread of its own.
class LiveStream final
{
public:
    LiveStream(httplib::Client client, httplib::Headers user);
    ~LiveStream();
    LiveStream(const LiveStream &) = delete;
    LiveStream &operator=(const LiveStream &) = delete;
    // The sites of each "sites" event so far.
    std::vector<nlohmann::json> events();
    // Waits at most 5 s for an event the test takes.
    std::optional<nlohmann::json> waitFor(const std::function<bool(const nlohmann::json &)> &takes);
    int status();

private:
    httplib::Client client_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string text_;
    int status_ = 0;
    bool stopping_ = false;
    bool ended_ = false;
    std::thread thread_;
};

// The site of an event's sites, or none.
const nlohmann::json *siteIn(const nlohmann::json &event, const std::string &name);
