// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ambaro/export.h"
#include "ambaro/variant.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace ambaro {

// Raised by a dispatch call that cannot be carried out at all: an unknown
// dispatch id, or arguments of the wrong number or type. Operations that fail
// on the boards return a code instead.
class AMBARO_EXPORT DispatchError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Receives the control's events: the event's dispatch id and its parameters
// (16-bit integers, and wide strings for texts). Called from the library's
// own thread, one event at a time, in the order they are raised.
using EventSink = std::function<void(int dispid, std::vector<Variant> args)>;

// Says that the event it came with has been handled; from any thread, once.
using EventHandled = std::function<void()>;
// Receives the control's events as EventSink does, for a consumer that
// handles them later on a thread of its own (a window's event loop): it
// passes each on, returns at once, and calls handled once it has been
// dealt with.
using DeferredSink =
    std::function<void(int dispid, std::vector<Variant> args, EventHandled handled)>;

// The control's dispatch interface.
class AMBARO_EXPORT Dispatch
{
public:
    virtual ~Dispatch() = default;

    virtual Variant invoke(int dispid, const std::vector<Variant> &args) = 0;
    virtual Variant getProperty(int dispid) = 0;
    virtual void putProperty(int dispid, const Variant &value) = 0;

    // Connects the event sink; an empty sink disconnects it. Once advise
    // returns, the previous sink is never called again.
    virtual void advise(EventSink sink) = 0;
    // Connects a deferred sink instead. The control counts an event as
    // delivered only once it has been handled, so that it waits for its
    // consumer rather than for the sink's return, and an operation called
    // while an event is being handled is answered as of that event. By
    // default, an event counts as handled when the sink returns.
    virtual void adviseDeferred(DeferredSink sink)
    {
        if (!sink) {
            advise({});
            return;
        }
        advise([sink = std::move(sink)](int dispid, std::vector<Variant> args) {
            sink(dispid, std::move(args), [] {});
        });
    }
};

// Creates the control over the boards of this machine, as its configuration
// describes them.
AMBARO_EXPORT std::unique_ptr<Dispatch> createControl();

} // namespace ambaro
