// SPDX-License-Identifier: Apache-2.0
#include "requestcounts.h"

#include "livestate/metrics.h"

#include <cstdio>

namespace archive {

// Counts requests and their durations under one mutex and writes them out as a Prometheus counter
// and histogram. The buckets are cumulative from the start: 0.05 seconds raises those of 0.1, 0.5,
// 2.5 and 10 but not 0.005 or 0.025, so addTo writes them as they are.
void RequestCounts::count(const std::string &route, int status, double seconds)
{
    const std::lock_guard lock(mutex_);
    ++byStatus_[{route, status}];
    Durations &durations = durations_[route];
    for (std::size_t i = 0; i < kBuckets.size(); ++i)
        if (seconds <= kBuckets[i])
            ++durations.buckets[i];
    ++durations.count;
    durations.sum += seconds;
}

void RequestCounts::addTo(livestate::Exposition &metrics) const
{
    using Type = livestate::Exposition::Type;
    // Held for the whole output, so that a route's buckets, sum and count are of the same
    // requests.
    const std::lock_guard lock(mutex_);
    for (const auto &[key, count] : byStatus_)
        metrics.add("e1logger_archive_requests_total", Type::Counter,
                    "Requests the archive answered, by route and status.",
                    {{"route", key.first}, {"status", std::to_string(key.second)}},
                    static_cast<double>(count));
    constexpr const char *kFamily = "e1logger_archive_request_duration_seconds";
    constexpr const char *kHelp = "How long the archive took to answer, by route.";
    for (const auto &[route, durations] : durations_) {
        for (std::size_t i = 0; i < kBuckets.size(); ++i) {
            char bound[32];
            // %g drops trailing zeros, giving "0.005" and "10" as the bounds' labels.
            std::snprintf(bound, sizeof bound, "%g", kBuckets[i]);
            metrics.add(kFamily, Type::Histogram, kHelp, {{"route", route}, {"le", bound}},
                        static_cast<double>(durations.buckets[i]), "_bucket");
        }
        // Every duration is in this bucket, one over 10 seconds in no other, so its value is the
        // count itself.
        metrics.add(kFamily, Type::Histogram, kHelp, {{"route", route}, {"le", "+Inf"}},
                    static_cast<double>(durations.count), "_bucket");
        metrics.add(kFamily, Type::Histogram, kHelp, {{"route", route}}, durations.sum, "_sum");
        metrics.add(kFamily, Type::Histogram, kHelp, {{"route", route}},
                    static_cast<double>(durations.count), "_count");
    }
}

} // namespace archive
