// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/types.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// When each logger status of a capture happened, per channel in order, as
// the capture decoder sees it; the benchmarks measure how far behind these
// times the statuses reach their sink.
struct CaptureTimes
{
    struct Status
    {
        int value;
        e1::CaptureTime time;
    };
    std::map<int, std::vector<Status>> statuses;
    e1::CaptureTime origin = 0; // the first chunk
    e1::CaptureTime last = 0;   // the last chunk

    double seconds() const { return static_cast<double>(last - origin) / 1e6; }

    // Decodes the capture once; nothing, with a message on standard error,
    // when it cannot be read.
    static std::optional<CaptureTimes> read(const std::filesystem::path &capture);
};

// Matches the statuses that reach a sink with their capture times: a port
// armed late missed the earlier ones, so a status is the next of its value.
class StatusClock
{
public:
    StatusClock(const CaptureTimes &times, double speed) : times_(times), speed_(speed) {}

    // A status on a port (60 per board, the first span's channel c on port
    // b*60+c) arrived at real seconds after the replay started: notes how
    // far behind its capture time over the speed it came. Returns that
    // capture time, in seconds from the capture's first chunk; nothing for a
    // status the capture does not hold.
    std::optional<double> arrived(int port, int status, double seconds);

    std::size_t count() const { return lags_.size(); }
    // "median M ms, 99th percentile P ms, max X ms"
    std::string summary() const;

private:
    const CaptureTimes &times_;
    double speed_;
    std::map<int, std::size_t> seen_; // per port: statuses so far
    std::vector<double> lags_;
};

} // namespace bench
