// SPDX-License-Identifier: Apache-2.0
#include "runtime/eventqueue.h"

#include <exception>
#include <iostream>

namespace ambaro {

EventQueue::EventQueue() : ledger_(std::make_shared<Ledger>()), thread_([this] { run(); }) {}

EventQueue::~EventQueue()
{
    stop();
}

void EventQueue::push(int dispid, std::vector<Variant> args, std::optional<CapturePoint> heard)
{
    Ledger &ledger = *ledger_;
    std::lock_guard lock(ledger.mutex);
    if (ledger.stopping)
        return;
    // Serials run without gaps in queue order, so an event's place is its serial less the front's:
    // with 5 in front, serial 7 is at index 2. Removing events anywhere but at the front would
    // break this.
    const std::uint64_t serial = ledger.nextSerial++;
    if (heard && heard->board >= 0) {
        const auto board = static_cast<std::size_t>(heard->board);
        if (ledger.heard.size() <= board)
            ledger.heard.resize(board + 1);
        ledger.heard[board].emplace_back(serial, heard->time);
    }
    ledger.undelivered.push_back(Event{serial, dispid, std::move(args)});
    ledger.pending.notify_one();
}

void EventQueue::advise(EventSink sink)
{
    if (!sink) {
        // Passed on empty: wrapped in the lambda below, an empty sink would look like a real one
        // to deliver().
        adviseDeferred({});
        return;
    }
    // A sink that returns has handled the event.
    adviseDeferred([sink = std::move(sink)](int dispid, std::vector<Variant> args,
                                            const EventHandled &handled) {
        sink(dispid, std::move(args));
        handled();
    });
}

void EventQueue::adviseDeferred(DeferredSink sink)
{
    if (std::this_thread::get_id() == thread_.get_id()) {
        // Called by the sink itself, which holds sinkMutex_ on this thread.
        replacement_ = std::move(sink);
        // A flag of its own, because the replacement may itself be empty, which takes the sink
        // away.
        replaced_ = true;
        return;
    }
    replaceSink(std::move(sink));
    {
        std::lock_guard lock(ledger_->mutex);
        ledger_->advised = true;
    }
    ledger_->pending.notify_one();
}

void EventQueue::replaceSink(DeferredSink sink)
{
    // deliver() holds this mutex for the whole sink call, so a call in progress ends before the
    // sink is changed. The ledger's mutex is taken second, in the same order as there.
    std::lock_guard lock(sinkMutex_);
    sink_ = std::move(sink);
    // What the previous sink was given and has not handled, it never will.
    std::lock_guard ledgerLock(ledger_->mutex);
    ledger_->markAllHanded();
}

std::size_t EventQueue::backlog() const
{
    const Ledger &ledger = *ledger_;
    std::lock_guard lock(ledger.mutex);
    return ledger.advised ? ledger.undelivered.size() : 0;
}

std::optional<std::int64_t> EventQueue::consumerAt(int board) const
{
    const Ledger &ledger = *ledger_;
    std::lock_guard lock(ledger.mutex);
    const auto index = static_cast<std::size_t>(board);
    if (!ledger.advised || board < 0 || index >= ledger.heard.size() || ledger.heard[index].empty())
        return std::nullopt;
    return ledger.heard[index].front().second;
}

void EventQueue::onDelivered(std::function<void()> delivered)
{
    std::lock_guard lock(ledger_->mutex);
    ledger_->delivered = std::move(delivered);
}

void EventQueue::flush()
{
    Ledger &ledger = *ledger_;
    std::unique_lock lock(ledger.mutex);
    ledger.drained.wait(
        lock, [&] { return ledger.stopping || !ledger.advised || ledger.undelivered.empty(); });
}

void EventQueue::stop()
{
    Ledger &ledger = *ledger_;
    {
        std::lock_guard lock(ledger.mutex);
        ledger.stopping = true;
        // A handled() that comes later finds the ledger empty and returns without calling back.
        ledger.delivered = nullptr;
        ledger.undelivered.clear();
        ledger.handed = 0;
        ledger.heard.clear();
    }
    ledger.pending.notify_all();
    ledger.drained.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void EventQueue::run()
{
    Ledger &ledger = *ledger_;
    std::unique_lock lock(ledger.mutex);
    for (;;) {
        ledger.pending.wait(lock, [&] {
            return ledger.stopping || (ledger.advised && ledger.handed < ledger.undelivered.size());
        });
        if (ledger.stopping)
            return;
        Event &event = ledger.undelivered[ledger.handed++];
        const int dispid = event.dispid;
        // The arguments are moved out, but the event stays in the ledger: it counts in the backlog
        // and keeps the serials' places until it is handled.
        std::vector<Variant> args = std::move(event.args);
        const std::uint64_t serial = event.serial;
        lock.unlock();
        // Runs without the ledger's lock, since handled() and a push() from the sink take it.
        deliver(dispid, std::move(args), serial);
        lock.lock();
    }
}

void EventQueue::deliver(int dispid, std::vector<Variant> args, std::uint64_t serial)
{
    // Said once, from whichever thread the consumer handles the event on.
    EventHandled handled = [ledger = ledger_, serial] {
        std::lock_guard lock(ledger->mutex);
        ledger->markHandled(serial);
    };
    std::lock_guard lock(sinkMutex_);
    if (sink_) {
        try {
            sink_(dispid, std::move(args), handled);
        } catch (const std::exception &error) {
            std::cerr << "ambaro: the event sink failed on event " << dispid << ": " << error.what()
                      << '\n';
            // An event whose sink threw counts as handled; otherwise it would stay at the front,
            // and flush() and the backlog would wait on it.
            handled();
        } catch (...) {
            std::cerr << "ambaro: the event sink failed on event " << dispid << '\n';
            handled();
        }
    } else {
        handled();
    }
    // The change the sink asked for is made here, still under sinkMutex_ but after its call has
    // returned, so that the sink is not destroyed while it runs.
    if (replaced_) {
        replaced_ = false;
        std::lock_guard ledgerLock(ledger_->mutex);
        sink_ = std::move(replacement_);
        replacement_ = nullptr;
        ledger_->markAllHanded();
    }
}

// Events may be handled out of order but leave only from the front. With 5, 6 and 7 handed,
// handling 6 just marks it; handling 5 then removes both and leaves handed at 1. A serial before
// the front has already gone and is ignored.
void EventQueue::Ledger::markHandled(std::uint64_t serial)
{
    if (undelivered.empty() || serial < undelivered.front().serial)
        return;
    const auto index = static_cast<std::size_t>(serial - undelivered.front().serial);
    if (index >= handed)
        return;
    undelivered[index].handled = true;
    while (!undelivered.empty() && undelivered.front().handled) {
        undelivered.pop_front();
        --handed;
    }
    // A board's heard events go once delivered, whatever came between.
    const auto gone = [this](std::uint64_t each) {
        return undelivered.empty() || each < undelivered.front().serial ||
               undelivered[static_cast<std::size_t>(each - undelivered.front().serial)].handled;
    };
    // With 6 handled and 5, of another board, still waiting, 6 leaves its board's list all the
    // same, and consumerAt() moves on.
    for (auto &board : heard) {
        while (!board.empty() && gone(board.front().first))
            board.pop_front();
    }
    if (undelivered.empty())
        drained.notify_all();
    if (delivered)
        delivered();
}

void EventQueue::Ledger::markAllHanded()
{
    for (std::size_t index = 0; index < handed; ++index)
        undelivered[index].handled = true;
    // One call is enough: the events handed are all marked by now, so it removes them together and
    // calls back once.
    if (handed > 0)
        markHandled(undelivered.front().serial);
}

} // namespace ambaro
