// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "model/boards.h"
#include "model/callplan.h"
#include "runtime/timeline.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace ambaro {

// Plays calls on the channels in the boards' R2 variant: each call's steps
// at their instants, as line signals, register signals, the caller id,
// logger statuses and sound.
class Calls
{
public:
    Calls(Boards &boards, Timeline &timeline, const e1::R2Variant &variant);

    // A channel is busy from seizure to the end of its release guard.
    bool busy(int channel) const;

    // Starts a call on the channel now; on a busy channel, once it is free.
    void place(int channel, CallSpec call, std::uint64_t seed);

    // Loss of signal: the board's calls end at once, with line off for
    // those in conversation and no line signals (nothing is received).
    void dropBoard(int board);

    // Told of every call as it begins, with its channel and seed (the
    // capture of the trunk that the "record" member asks for).
    using StartWatcher = std::function<void(int channel, const CallSpec &call, std::uint64_t seed)>;
    void watchStarts(StartWatcher watcher) { startWatcher_ = std::move(watcher); }

private:
    struct Line
    {
        std::uint64_t serial = 0; // of the call on the line; 0 when free
        CallSpec call;
        std::uint64_t seed = 0;
        bool lineReady = false;
        std::deque<std::pair<CallSpec, std::uint64_t>> waiting;
    };

    void start(int channel, CallSpec call, std::uint64_t seed);
    void apply(int channel, const CallStep &step);
    void release(int channel);
    int portOf(int channel, CallStep::Side side) const;

    Boards &boards_;
    Timeline &timeline_;
    const e1::R2Variant &variant_;
    std::vector<Line> lines_;
    StartWatcher startWatcher_;
    std::uint64_t serials_ = 0;
};

} // namespace ambaro
