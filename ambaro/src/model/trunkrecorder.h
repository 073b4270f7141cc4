// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "model/boards.h"
#include "model/calls.h"
#include "model/trunkwriter.h"
#include "runtime/timeline.h"

#include <filesystem>

namespace ambaro {

// Records the trunk of the first simulated board as an e1-tracer capture
// from its creation on (model time 0 is the capture's start): the writer is
// told of every call the model places and, every half second of model
// time, of the time the model has reached, so that the file follows the
// session. A capture that cannot be created or written is a library error
// 105 on card 1 as soon as it is known. The engine's lock guards it, but
// for settle().
//
// The model never runs more than kMostBehind model seconds ahead of the
// file (it holds while behind() is true), so that the capture ends soon
// after the session, whatever the speed.
class TrunkRecorder
{
public:
    static constexpr double kMostBehind = 2;

    TrunkRecorder(std::filesystem::path path, const e1::R2Variant &variant, Boards &boards,
                  Calls &calls, Timeline &timeline);

    // Waits until the file holds the trunk up to the last half second the
    // model has reached.
    void settle() { writer_.settle(); }
    // Whether the writer is further behind the model's present than the
    // model may run ahead of it.
    bool behind() const;
    // The capture ends at the model's present (the driver stops): calls
    // still going are cut short, and nothing more is recorded.
    void end();

private:
    // Tells the writer the model's time, reports its failure, and comes
    // back in half a second.
    void tick();
    void reportFailure();

    Boards &boards_;
    Timeline &timeline_;
    TrunkWriter writer_;
    bool reported_ = false;
    bool ended_ = false;
};

} // namespace ambaro
