// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace livestate {
class Exposition;
}

namespace archive {

// The requests answered, by route (its path in the route table: a bounded
// label) and status, and how long their answers took: what /metrics tells
// of the server itself. Thread-safe.
class RequestCounts final
{
public:
    // The histogram's upper bounds, in seconds.
    static constexpr std::array<double, 6> kBuckets = {0.005, 0.025, 0.1, 0.5, 2.5, 10};

    void count(const std::string &route, int status, double seconds);
    void addTo(livestate::Exposition &metrics) const;

private:
    struct Durations
    {
        std::array<std::int64_t, kBuckets.size()> buckets{};
        std::int64_t count = 0;
        double sum = 0;
    };
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, int>, std::int64_t> byStatus_;
    std::map<std::string, Durations> durations_;
};

} // namespace archive
