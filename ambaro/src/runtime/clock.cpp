// SPDX-License-Identifier: Apache-2.0
#include "runtime/clock.h"

#include <algorithm>

namespace ambaro {

namespace {
// A wait longer than this is cut short and simply repeated by the caller, so
// that huge deadlines never overflow the clock's representation.
constexpr double kLongestWait = 3600.0;
} // namespace

SteadyClock::SteadyClock() : origin_(std::chrono::steady_clock::now()) {}

double SteadyClock::now() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin_).count();
}

void SteadyClock::waitUntil(std::unique_lock<std::mutex> &lock, std::condition_variable &cv,
                            double deadline) const
{
    const double until = std::min(deadline, now() + kLongestWait);
    const auto offset = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(until));
    cv.wait_until(lock, origin_ + offset);
}

} // namespace ambaro
