// SPDX-License-Identifier: Apache-2.0
#include "framing/slipdetector.h"

#include <algorithm>
#include <cmath>

namespace e1 {

namespace {
constexpr double kSlipFrames = 32; // 4 ms, beyond USB jitter
// The host clock may run fast against the line by up to 250 ppm.
constexpr double kCreepFramesPerSecond = 2;
} // namespace

int SlipDetector::push(CaptureTime blockTime, int frames)
{
    if (!started_) {
        started_ = true;
        origin_ = blockTime - frames * kFrameMicros;
        lastTime_ = blockTime;
        received_ = frames;
        baseline_ = 0;
        suspect_ = false;
        return 0;
    }
    received_ += frames;
    const double elapsedSeconds = calls::inSeconds(blockTime - lastTime_);
    lastTime_ = std::max(lastTime_, blockTime);
    const double shortfall =
        static_cast<double>(blockTime - origin_) / kFrameMicros - static_cast<double>(received_);
    baseline_ =
        std::min(shortfall, baseline_ + std::max(0.0, elapsedSeconds) * kCreepFramesPerSecond);
    if (shortfall - baseline_ <= kSlipFrames) {
        suspect_ = false;
        return 0;
    }
    if (!suspect_) {
        suspect_ = true;
        return 0;
    }
    suspect_ = false;
    const int missing = static_cast<int>(std::lround(shortfall - baseline_));
    baseline_ = shortfall;
    return missing;
}

} // namespace e1
