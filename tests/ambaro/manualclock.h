// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "runtime/clock.h"

#include <atomic>

namespace ambaro::test {

// A clock that moves only when the test says so.
class ManualClock final : public Clock
{
public:
    double now() const override { return now_.load(); }
    void waitUntil(std::unique_lock<std::mutex> &, std::condition_variable &cv,
                   double) const override;
    void advance(double seconds) { now_.store(now_.load() + seconds); }

private:
    std::atomic<double> now_{0.0};
};

} // namespace ambaro::test
