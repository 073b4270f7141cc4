// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ambaro/variant.h"
#include "model/boards.h"
#include "model/calls.h"
#include "runtime/timeline.h"

#include <cstdint>
#include <variant>
#include <vector>

namespace ambaro {

// The steps of a script: sleep in model time, wait for the program to get
// somewhere, raise an event as it is, or place a call on a port.
struct SleepStep
{
    double seconds;
};
struct WaitStep
{
    enum class Until { Driver, Logger, Recording };
    Until until;
    int port = 0;
};
struct EventStep
{
    int dispid;
    std::vector<Variant> args;
};
struct CallScriptStep
{
    int port;
    CallSpec call;
};
using ScriptStep = std::variant<SleepStep, WaitStep, EventStep, CallScriptStep>;

// Plays the configuration's script once, step after step, from the
// control's creation. Sleeps are in model time, like all of the model.
class ScriptPlayer
{
public:
    ScriptPlayer(std::vector<ScriptStep> steps, std::uint64_t seed, Boards &boards, Calls &calls,
                 Timeline &timeline);

    // Plays the steps that can be played now: at the start, at the end of
    // each sleep, and after each operation that may have changed the model.
    void resume();

private:
    bool play(const ScriptStep &step);

    std::vector<ScriptStep> steps_;
    std::uint64_t seed_;
    Boards &boards_;
    Calls &calls_;
    Timeline &timeline_;
    std::size_t next_ = 0;
    double sleepUntil_ = 0;
};

} // namespace ambaro
