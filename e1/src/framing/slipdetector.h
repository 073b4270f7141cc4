// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/types.h"

namespace e1 {

// Finds frames missing from one direction by comparing the frames received
// with the time the blocks' timestamps say has passed. Timestamps are taken
// at USB arrival and jitter by a few milliseconds, and the host's clock
// drifts against the line's: the comparison is made against the smallest
// shortfall seen, which creeps up slowly, and a shortfall must hold for two
// blocks in a row before it counts.
class SlipDetector final
{
public:
    // Frames found missing just before this block, 0 when none.
    int push(CaptureTime blockTime, int frames);
    // Data was lost knowingly (a gap): start again.
    void restart() { started_ = false; }

private:
    bool started_ = false;
    CaptureTime origin_ = 0;
    CaptureTime lastTime_ = 0;
    long long received_ = 0;
    double baseline_ = 0;
    bool suspect_ = false;
};

} // namespace e1
