// SPDX-License-Identifier: Apache-2.0
#include "runtime/engine.h"

#include <limits>

namespace ambaro {

Engine::Engine(std::shared_ptr<const Clock> clock, double speed)
    : clock_(std::move(clock)), speed_(speed), origin_(clock_->now())
{
}

Engine::~Engine()
{
    stop();
}

void Engine::start()
{
    thread_ = std::thread([this] { run(); });
}

void Engine::stop()
{
    {
        const auto guard = lock();
        stopping_ = true;
    }
    wake_.notify_all();
    settled_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

std::unique_lock<std::mutex> Engine::lock()
{
    ++waiting_;
    std::unique_lock guard(mutex_);
    --waiting_;
    return guard;
}

bool Engine::catchUp()
{
    return timeline_.runUntil(modelTime(clock_->now()), kSliceActions);
}

void Engine::notify()
{
    wake_.notify_all();
}

void Engine::settle()
{
    auto guard = lock();
    const std::uint64_t request = ++settleRequests_;
    wake_.notify_all();
    settled_.wait(guard, [&] { return stopping_ || settledRequests_ >= request; });
}

void Engine::run()
{
    std::unique_lock guard(mutex_);
    while (!stopping_) {
        // A pass that starts now reads the clock after every settle request so far.
        const std::uint64_t serving = settleRequests_;
        const double real = clock_->now();
        if (!timeline_.runUntil(modelTime(real), kSliceActions)) {
            letWaitersIn(guard);
            continue;
        }
        const auto next = timeline_.next();
        if (next && *next <= timeline_.now())
            continue;
        settledRequests_ = serving;
        settled_.notify_all();
        clock_->waitUntil(guard, wake_,
                          next ? realTime(*next) : std::numeric_limits<double>::infinity());
    }
}

void Engine::letWaitersIn(std::unique_lock<std::mutex> &guard)
{
    if (waiting_.load() == 0)
        return;
    // A mutex is not fair: released and taken again at once, it would
    // mostly stay with this thread. Wait until the waiters have had it.
    guard.unlock();
    while (waiting_.load() > 0)
        std::this_thread::yield();
    guard.lock();
}

} // namespace ambaro
