// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "runtime/clock.h"
#include "runtime/timeline.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace ambaro {

// The library's thread: it runs the model's timeline as the clock goes,
// scaled by the configured speed (model seconds per real second). One lock
// guards the whole model; the thread holds it while it runs actions, and
// every operation of the control takes it.
//
// Behind the clock, the thread catches up in slices of kSliceActions and
// lets a waiting operation take the lock between them, so that no
// operation waits for more than a slice, however far behind the model is.
class Engine
{
public:
    static constexpr std::size_t kSliceActions = 1000;

    Engine(std::shared_ptr<const Clock> clock, double speed);
    ~Engine();

    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    void start();
    void stop();

    std::unique_lock<std::mutex> lock();
    Timeline &timeline() { return timeline_; }

    // Under the lock: runs what is due by the clock, at most a slice of it;
    // false when more is due (the thread goes on with it).
    bool catchUp();
    // Under the lock: makes the thread look at the model again.
    void notify();

    // Waits until the thread has run everything due at the clock's present
    // time (tests drive a hand-set clock with this).
    void settle();

private:
    void run();
    // Between slices: lets the operations waiting for the lock have it first.
    void letWaitersIn(std::unique_lock<std::mutex> &guard);
    double modelTime(double real) const { return (real - origin_) * speed_; }
    double realTime(double model) const { return origin_ + model / speed_; }

    std::shared_ptr<const Clock> clock_;
    double speed_;
    double origin_;
    Timeline timeline_;

    std::mutex mutex_;
    std::atomic<int> waiting_ = 0; // callers of lock() that do not hold it yet
    std::condition_variable wake_;
    std::condition_variable settled_;
    std::uint64_t settleRequests_ = 0;
    std::uint64_t settledRequests_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace ambaro
