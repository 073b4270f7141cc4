// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <condition_variable>
#include <mutex>

namespace ambaro {

// The time source of the model, in seconds from an arbitrary origin. The
// engine waits through it, so that a test can drive time by hand.
class Clock
{
public:
    virtual ~Clock() = default;

    virtual double now() const = 0;

    // Waits on cv (whose mutex lock holds) until the clock reaches deadline
    // or cv is notified; an infinite deadline waits for a notification.
    virtual void waitUntil(std::unique_lock<std::mutex> &lock, std::condition_variable &cv,
                           double deadline) const = 0;
};

// The machine's monotonic clock.
class SteadyClock final : public Clock
{
public:
    SteadyClock();

    double now() const override;
    void waitUntil(std::unique_lock<std::mutex> &lock, std::condition_variable &cv,
                   double deadline) const override;

private:
    std::chrono::steady_clock::time_point origin_;
};

} // namespace ambaro
