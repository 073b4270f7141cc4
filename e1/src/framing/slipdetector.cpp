#include "e1/framing/slipdetector.h"

#include <algorithm>
#include <cmath>

namespace e1 {

namespace {
constexpr double kSlipFrames = 32; // 4 ms, beyond USB jitter
// The host clock may run fast against the line by up to 250 ppm.
constexpr double kCreepFramesPerSecond = 2;
} // namespace

int SlipDetector::push(CaptureTime chunkTime, int frames)
{
    if (!started_) {
        started_ = true;
        origin_ = chunkTime - frames * kFrameMicros;
        lastTime_ = chunkTime;
        received_ = frames;
        baseline_ = 0;
        suspect_ = false;
        return 0;
    }
    received_ += frames;
    const double elapsedSeconds = calls::inSeconds(chunkTime - lastTime_);
    lastTime_ = std::max(lastTime_, chunkTime);
    const double shortfall =
        static_cast<double>(chunkTime - origin_) / kFrameMicros - static_cast<double>(received_);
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
