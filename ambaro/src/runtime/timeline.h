// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace ambaro {

// The model's agenda: actions due at instants of model time (seconds), run
// in the order of their instants and, at one instant, in the order they were
// scheduled. The owner's lock guards it.
class Timeline
{
public:
    using Action = std::function<void()>;

    // An instant in the past is taken as now.
    void schedule(double at, Action action);

    // Runs every action due up to t, including those that running ones
    // schedule, and then stands at t; true. Or stops after the most actions
    // with more still due, standing at the last one run; false.
    bool runUntil(double t, std::size_t most = SIZE_MAX);

    // The instant of the running action, or the last instant run to.
    double now() const { return now_; }

    std::optional<double> next() const;

private:
    struct Entry
    {
        double at;
        std::uint64_t order;
        Action action;
    };

    std::vector<Entry> heap_;
    std::uint64_t order_ = 0;
    double now_ = 0.0;
};

} // namespace ambaro
