// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "runtime/clock.h"
#include "runtime/timeline.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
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
//
// The model's time holds while its consumers are behind (the events not
// yet handled, a writer of the trunk), asked before each action: then
// nothing runs. Once they have caught up, the model catches up with the
// clock as far as they let it, so it runs at their pace while they are
// slower than the clock.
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
    const Timeline &timeline() const { return timeline_; }

    // Under the lock: the model's time holds while behind() is true; it is
    // asked under the lock before each action.
    void holdWhile(std::function<bool()> behind);

    // Under the lock: runs what is due by the clock, at most a slice of it
    // (nothing while the model's time holds); false when more is due (the
    // thread goes on with it).
    bool catchUp();
    // Under the lock: makes the thread look at the model again.
    void notify();

    // Waits until the thread has run everything due at the clock's present
    // time, or all it may while the model's time holds; true in the first
    // case (tests drive a hand-set clock with this).
    bool settle();

private:
    enum class Ran { Done, More, Held };

    void run();
    // Under the lock: runs what is due by the clock, action by action while
    // the model's time does not hold, at most a slice.
    Ran runDue();
    // Under the lock: whether the model's time holds now.
    bool holds();
    // Between slices: lets the operations waiting for the lock have it first.
    void letWaitersIn(std::unique_lock<std::mutex> &guard);
    double modelTime(double real) const { return (real - origin_) * speed_; }
    double realTime(double model) const { return origin_ + model / speed_; }

    std::shared_ptr<const Clock> clock_;
    double speed_;
    double origin_;
    Timeline timeline_;
    std::function<bool()> behind_;
    bool held_ = false;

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
