// SPDX-License-Identifier: Apache-2.0
#include "runtime/timeline.h"

#include <algorithm>

namespace ambaro {

namespace {
// Orders the heap so that its front is the earliest entry.
constexpr auto later = [](const auto &a, const auto &b) {
    return a.at > b.at || (a.at == b.at && a.order > b.order);
};
} // namespace

void Timeline::schedule(double at, Action action)
{
    // The raised instant keeps now_ from running backwards when the entry's turn comes.
    heap_.push_back(Entry{std::max(at, now_), order_++, std::move(action)});
    std::push_heap(heap_.begin(), heap_.end(), later);
}

bool Timeline::runUntil(double t, std::size_t most)
{
    for (std::size_t run = 0; !heap_.empty() && heap_.front().at <= t; ++run) {
        // Tested only once another due entry is known, so exactly most due actions still give
        // true.
        if (run == most)
            return false;
        std::pop_heap(heap_.begin(), heap_.end(), later);
        // Taken off the heap before it runs, because the action may call schedule() and so move
        // the heap's storage.
        Entry entry = std::move(heap_.back());
        heap_.pop_back();
        now_ = entry.at;
        entry.action();
    }
    now_ = std::max(now_, t);
    return true;
}

std::optional<double> Timeline::next() const
{
    if (heap_.empty())
        return std::nullopt;
    return heap_.front().at;
}

} // namespace ambaro
