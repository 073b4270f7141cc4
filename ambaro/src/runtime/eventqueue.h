// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ambaro/control.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace ambaro {

// Delivers the control's events to the advised sink from a thread of its
// own, one at a time and in the order they were raised, so that the model
// never calls out while it holds its lock and a sink may call the control.
class EventQueue
{
public:
    EventQueue();
    ~EventQueue();

    EventQueue(const EventQueue &) = delete;
    EventQueue &operator=(const EventQueue &) = delete;

    void push(int dispid, std::vector<Variant> args);

    // Once it returns, the previous sink is never called again. From inside
    // the sink, the change takes effect when the sink returns. Events raised
    // before the first sink is advised wait for it.
    void advise(EventSink sink);

    // Waits until every event raised so far has been delivered (or, before
    // any sink, is waiting for one).
    void flush();

    // Ends delivery; events not yet delivered are dropped.
    void stop();

private:
    struct Event
    {
        int dispid;
        std::vector<Variant> args;
    };

    void run();
    void deliver(Event event);

    std::mutex mutex_;
    std::condition_variable pending_;
    std::condition_variable drained_;
    std::deque<Event> queue_;
    bool delivering_ = false;
    bool stopping_ = false;
    bool advised_ = false;

    std::mutex sinkMutex_;
    EventSink sink_;
    EventSink replacement_;
    bool replaced_ = false;

    std::thread thread_;
};

} // namespace ambaro
