// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "controlfixture.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace ambaro::test {

// A consumer that keeps what it is handed over, to handle it when the test
// says: a window that has fallen behind.
class DeferredConsumer
{
public:
    // Advises itself to whatever takes a deferred sink (the control, its
    // event queue).
    template <typename Advised> explicit DeferredConsumer(Advised &advised)
    {
        advised.adviseDeferred([this](int dispid, std::vector<Variant> args, EventHandled handled) {
            std::lock_guard lock(mutex_);
            handed_.push_back({Event{dispid, std::move(args), false}, std::move(handled)});
            arrived_.notify_all();
        });
    }

    // Waits until count events have been handed over in all.
    void waitFor(std::size_t count)
    {
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [&] { return handed_.size() >= count; });
    }
    std::size_t count()
    {
        std::lock_guard lock(mutex_);
        return handed_.size();
    }
    // The events handed over so far, as lines.
    std::vector<std::string> lines()
    {
        std::lock_guard lock(mutex_);
        std::vector<std::string> all;
        for (const Handed &each : handed_)
            all.push_back(describe(each.event));
        return all;
    }
    void handle(std::size_t index)
    {
        EventHandled handled;
        {
            std::lock_guard lock(mutex_);
            handled = handed_.at(index).handled;
        }
        handled();
    }
    // Handles every event handed over so far that it has not handled yet,
    // each by act (given its line) and then telling the control; returns
    // their lines.
    std::vector<std::string> handleAll(const std::function<void(const std::string &)> &act =
                                           [](const std::string &) {})
    {
        const std::vector<std::string> all = lines();
        std::vector<std::string> now(all.begin() + static_cast<std::ptrdiff_t>(handled_),
                                     all.end());
        for (; handled_ < all.size(); ++handled_) {
            act(all[handled_]);
            handle(handled_);
        }
        return now;
    }
    std::size_t handled() const { return handled_; }

private:
    struct Handed
    {
        Event event;
        EventHandled handled;
    };
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Handed> handed_;
    std::size_t handled_ = 0;
};

} // namespace ambaro::test
