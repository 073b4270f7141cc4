#pragma once

#include "boards.h"
#include "calls.h"
#include "config.h"
#include "timeline.h"

#include <vector>

namespace ambaro {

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
