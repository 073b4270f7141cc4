// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "model/boards.h"
#include "model/capture/capturereplay.h"
#include "model/capture/capturesource.h"
#include "runtime/timeline.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ambaro {

// The capture boards: each replays its capture while the driver runs, from
// the capture's start at its own pace scaled by the speed, or follows it as
// it grows. Each board decodes on a thread of its own; a step raises what
// the boards have decoded. The engine's lock guards it.
class CaptureBoards
{
public:
    // speed: model seconds per real second.
    CaptureBoards(std::vector<CaptureSource> sources, Boards &boards, Timeline &timeline,
                  double speed);

    bool empty() const { return sources_.empty(); }

    // Opens every capture as the driver starts; false, with a text that names
    // the file and the reason, when one cannot be replayed.
    bool start(std::string &problem);
    // The driver stops: the replays end where they are.
    void stop();
    // Waits until every board has decoded what has become due, and raises
    // it (a hand-driven clock's tests see the replay whole at each instant).
    void settle();
    // Whether a replay waits for its board's consumer.
    bool waiting() const;
    // Whether a replay has decoded events still to raise.
    bool holdingEvents() const;

private:
    void scheduleStep();
    void step(std::uint64_t run);

    std::vector<CaptureSource> sources_;
    Boards &boards_;
    Timeline &timeline_;
    double speed_;
    double stepSeconds_;
    std::vector<std::unique_ptr<CaptureReplay>> replays_;
    // Counts the driver's starts, so that a step left from an earlier one does nothing.
    std::uint64_t run_ = 0;
};

} // namespace ambaro
