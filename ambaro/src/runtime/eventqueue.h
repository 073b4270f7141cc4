// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ambaro/control.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace ambaro {

// Where a capture board's event was heard: the board (0-based) and the
// capture time, in microseconds, of what it tells.
struct CapturePoint
{
    int board = 0;
    std::int64_t time = 0;
};

// Delivers the control's events to the advised sink from a thread of its
// own, one at a time and in the order they were raised, so that the model
// never calls out while it holds its lock and a sink may call the control.
//
// An event counts as delivered once the sink has returned from it or, for
// a deferred sink, once the consumer has said it handled it; until then it
// is part of the backlog, by which the model waits for its consumer.
class EventQueue
{
public:
    EventQueue();
    ~EventQueue();

    EventQueue(const EventQueue &) = delete;
    EventQueue &operator=(const EventQueue &) = delete;

    void push(int dispid, std::vector<Variant> args, std::optional<CapturePoint> heard = {});

    // Once it returns, the previous sink is never called again. From inside
    // the sink, the change takes effect when the sink returns. Events raised
    // before the first sink is advised wait for it.
    void advise(EventSink sink);
    // As advise(); events handed to the sink count as delivered once their
    // handled() is called (events the previous sink had not handled yet
    // count as delivered now).
    void adviseDeferred(DeferredSink sink);

    // How many events have been raised and not yet delivered, counted from
    // the oldest; none before the first sink is advised (nobody is there to
    // wait for).
    std::size_t backlog() const;
    // Where the consumer is in a capture board's capture while it has not
    // heard all the board raised: the capture time of the board's oldest
    // event not yet delivered. Nothing before the first sink is advised.
    std::optional<std::int64_t> consumerAt(int board) const;

    // Called, under the queue's lock, whenever events have been delivered:
    // a model that waits for its consumer may go on. Until stop().
    void onDelivered(std::function<void()> delivered);

    // Waits until every event raised so far has been delivered (or, before
    // any sink, is waiting for one).
    void flush();

    // Ends delivery; events not yet delivered are dropped.
    void stop();

private:
    struct Event
    {
        std::uint64_t serial;
        int dispid;
        std::vector<Variant> args;
        bool handled = false;
    };
    // What the delivery thread and the handled() of deferred sinks share:
    // a consumer may say it handled an event after the queue is gone.
    struct Ledger
    {
        mutable std::mutex mutex;
        std::condition_variable pending;
        std::condition_variable drained;
        // Every event not yet delivered, oldest first; the first `handed`
        // of them have been given to the sink.
        std::deque<Event> undelivered;
        std::size_t handed = 0;
        std::uint64_t nextSerial = 1;
        // Per board, the serials and capture times of its heard events
        // not yet delivered, oldest first.
        std::vector<std::deque<std::pair<std::uint64_t, std::int64_t>>> heard;
        bool stopping = false;
        bool advised = false;
        std::function<void()> delivered;

        // Under the mutex.
        void markHandled(std::uint64_t serial);
        void markAllHanded();
    };

    void run();
    void deliver(int dispid, std::vector<Variant> args, std::uint64_t serial);
    void replaceSink(DeferredSink sink);

    std::shared_ptr<Ledger> ledger_;

    std::mutex sinkMutex_;
    DeferredSink sink_;
    DeferredSink replacement_;
    bool replaced_ = false;

    std::thread thread_;
};

} // namespace ambaro
