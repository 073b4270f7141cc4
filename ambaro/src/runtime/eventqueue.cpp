// SPDX-License-Identifier: Apache-2.0
#include "runtime/eventqueue.h"

#include <exception>
#include <iostream>

namespace ambaro {

EventQueue::EventQueue() : thread_([this] { run(); }) {}

EventQueue::~EventQueue()
{
    stop();
}

void EventQueue::push(int dispid, std::vector<Variant> args)
{
    std::lock_guard lock(mutex_);
    if (stopping_)
        return;
    queue_.push_back(Event{dispid, std::move(args)});
    pending_.notify_one();
}

void EventQueue::advise(EventSink sink)
{
    if (std::this_thread::get_id() == thread_.get_id()) {
        // Called by the sink itself, which holds sinkMutex_ on this thread.
        replacement_ = std::move(sink);
        replaced_ = true;
        return;
    }
    {
        std::lock_guard lock(sinkMutex_);
        sink_ = std::move(sink);
    }
    {
        std::lock_guard lock(mutex_);
        advised_ = true;
    }
    pending_.notify_one();
}

void EventQueue::flush()
{
    std::unique_lock lock(mutex_);
    drained_.wait(lock,
                  [this] { return stopping_ || !advised_ || (queue_.empty() && !delivering_); });
}

void EventQueue::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    pending_.notify_all();
    drained_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void EventQueue::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        pending_.wait(lock, [this] { return stopping_ || (advised_ && !queue_.empty()); });
        if (stopping_)
            return;
        Event event = std::move(queue_.front());
        queue_.pop_front();
        delivering_ = true;
        lock.unlock();
        deliver(std::move(event));
        lock.lock();
        delivering_ = false;
        if (queue_.empty())
            drained_.notify_all();
    }
}

void EventQueue::deliver(Event event)
{
    std::lock_guard lock(sinkMutex_);
    if (sink_) {
        try {
            sink_(event.dispid, std::move(event.args));
        } catch (const std::exception &error) {
            std::cerr << "ambaro: the event sink failed on event " << event.dispid << ": "
                      << error.what() << '\n';
        } catch (...) {
            std::cerr << "ambaro: the event sink failed on event " << event.dispid << '\n';
        }
    }
    if (replaced_) {
        sink_ = std::move(replacement_);
        replacement_ = nullptr;
        replaced_ = false;
    }
}

} // namespace ambaro
