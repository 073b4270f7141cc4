// SPDX-License-Identifier: Apache-2.0
#include "http/connectionthreads.h"

namespace archive {

// Hands queued connections to threads that are started on demand and then reused. The mutex guards
// the queue and the count of free threads.
ConnectionThreads::ConnectionThreads(std::size_t most) : most_(most) {}

ConnectionThreads::~ConnectionThreads()
{
    shutdown();
}

void ConnectionThreads::enqueue(std::function<void()> serve)
{
    const std::lock_guard lock(mutex_);
    connections_.push_back(std::move(serve));
    // A woken thread counts as free until it runs, so the whole queue is compared: one free thread
    // and two waiting connections start another.
    if (free_ < connections_.size() && threads_.size() < most_)
        threads_.emplace_back([this] { work(); });
    waiting_.notify_one();
}

void ConnectionThreads::shutdown()
{
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    waiting_.notify_all();
    for (std::thread &thread : threads_)
        if (thread.joinable())
            thread.join();
}

void ConnectionThreads::work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        ++free_;
        waiting_.wait(lock, [this] { return !connections_.empty() || ending_; });
        --free_;
        // Reached with an empty queue only when ending, so connections already queued are still
        // served.
        if (connections_.empty())
            return;
        std::function<void()> serve = std::move(connections_.front());
        connections_.pop_front();
        lock.unlock();
        serve();
        lock.lock();
    }
}

} // namespace archive
