// SPDX-License-Identifier: Apache-2.0
#include "runtime/engine.h"

#include <chrono>
#include <limits>

namespace ambaro {

namespace {
// How often a held model looks again whether its consumers have caught up.
constexpr auto kHeldLook = std::chrono::milliseconds(1);
} // namespace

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

void Engine::holdWhile(std::function<bool()> behind)
{
    behind_ = std::move(behind);
}

bool Engine::holds()
{
    held_ = behind_ && behind_();
    return held_;
}

Engine::Ran Engine::runDue()
{
    if (held_ && holds())
        return Ran::Held;
    const double due = modelTime(clock_->now());
    for (std::size_t run = 0; run < kSliceActions; ++run) {
        const auto next = timeline_.next();
        if (!next || *next > due) {
            timeline_.runUntil(due);
            return Ran::Done;
        }
        if (holds())
            return Ran::Held;
        timeline_.runUntil(*next, 1);
    }
    return Ran::More;
}

bool Engine::catchUp()
{
    return runDue() != Ran::More;
}

void Engine::notify()
{
    wake_.notify_all();
}

bool Engine::settle()
{
    auto guard = lock();
    const std::uint64_t request = ++settleRequests_;
    wake_.notify_all();
    settled_.wait(guard, [&] { return stopping_ || settledRequests_ >= request; });
    return !held_;
}

void Engine::run()
{
    std::unique_lock guard(mutex_);
    while (!stopping_) {
        // A pass that starts now reads the clock after every settle request so far.
        const std::uint64_t serving = settleRequests_;
        const Ran ran = runDue();
        if (ran == Ran::More) {
            letWaitersIn(guard);
            continue;
        }
        if (ran == Ran::Held) {
            settledRequests_ = serving;
            settled_.notify_all();
            wake_.wait_for(guard, kHeldLook);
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
