// SPDX-License-Identifier: Apache-2.0
#include "handlinglag.h"
#include "lagsummary.h"

#include <chrono>

namespace bench {

namespace {
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}
} // namespace

void HandlingLag::note(double seconds)
{
    std::lock_guard lock(mutex_);
    lags_.push_back(seconds);
}

std::size_t HandlingLag::count() const
{
    std::lock_guard lock(mutex_);
    return lags_.size();
}

std::string HandlingLag::summary() const
{
    std::lock_guard lock(mutex_);
    return lagSummary(lags_, "no events");
}

void TimedDispatch::advise(ambaro::EventSink sink)
{
    // An empty sink is passed on as empty. Wrapped in the lambda below it would no longer look
    // empty, and the inner dispatch would go on delivering events to it.
    if (!sink) {
        inner_->advise({});
        return;
    }
    // Here an event counts as handled when the sink returns, so the lag is the length of that
    // call. The lambda uses this object and its lag_, which both have to last as long as events
    // can come.
    inner_->advise([this, sink = std::move(sink)](int dispid, std::vector<ambaro::Variant> args) {
        const Clock::time_point raised = Clock::now();
        sink(dispid, std::move(args));
        lag_.note(secondsSince(raised));
    });
}

void TimedDispatch::adviseDeferred(ambaro::DeferredSink sink)
{
    if (!sink) {
        inner_->adviseDeferred({});
        return;
    }
    inner_->adviseDeferred([this, sink = std::move(sink)](int dispid,
                                                          std::vector<ambaro::Variant> args,
                                                          ambaro::EventHandled handled) {
        const Clock::time_point raised = Clock::now();
        // A deferred consumer may finish long after its sink has returned, so the time is taken
        // when it calls this function. The lag is noted before the library's own handled runs,
        // which keeps that call out of the figure; an event that is never reported as handled
        // leaves no lag.
        sink(dispid, std::move(args), [this, raised, handled = std::move(handled)] {
            lag_.note(secondsSince(raised));
            handled();
        });
    });
}

} // namespace bench
