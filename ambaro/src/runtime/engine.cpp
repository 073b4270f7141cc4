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
        std::lock_guard guard(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    settled_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

std::unique_lock<std::mutex> Engine::lock()
{
    return std::unique_lock(mutex_);
}

void Engine::catchUp()
{
    timeline_.runUntil(modelTime(clock_->now()));
}

void Engine::notify()
{
    wake_.notify_all();
}

void Engine::settle()
{
    std::unique_lock guard(mutex_);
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
        timeline_.runUntil(modelTime(real));
        const auto next = timeline_.next();
        if (next && *next <= timeline_.now())
            continue;
        settledRequests_ = serving;
        settled_.notify_all();
        clock_->waitUntil(guard, wake_,
                          next ? realTime(*next) : std::numeric_limits<double>::infinity());
    }
}

} // namespace ambaro
