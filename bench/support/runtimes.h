// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The first run and the median of the runs of a search, in milliseconds,
// and how many rows the last run found.
struct Timing
{
    double first = 0;
    double median = 0;
    std::size_t rows = 0;
};

inline Timing timeRuns(const std::function<std::size_t()> &run, int runs)
{
    std::vector<double> times;
    Timing timing;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        timing.rows = run();
        times.push_back(millisecondsSince(start));
    }
    timing.first = times.front();
    std::sort(times.begin(), times.end());
    timing.median = times[times.size() / 2];
    return timing;
}

} // namespace bench
