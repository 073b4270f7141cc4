// SPDX-License-Identifier: Apache-2.0
#include "decoder/captureclock.h"

#include <algorithm>
#include <cstdlib>

namespace e1 {

// Gives each block a time the decoder can rely on by weighing its stamp against latest_, the
// highest time handed out so far to either direction. A stamp close to it is taken as it is.
// Otherwise the time is carried on from the frame count, and a stamp moderately ahead waits in
// suspect_ for the next block to settle it. Times handed out pass through take(), so carried()
// builds on them and not on rejected stamps.
CaptureClock::Dated CaptureClock::date(int side, CaptureTime stamp, int frames,
                                       std::uint64_t offset)
{
    if (!latest_)
        return {take(side, stamp), std::nullopt};
    Dated dated;
    if (suspect_) {
        if (std::abs(stamp - suspect_->stamp) <= kStampJitter) {
            // If the other direction has never been dated, a second block of the same one is
            // enough to confirm.
            if (side == suspect_->side && last_[1 - side]) {
                // Its own direction again: the other one is still to confirm it.
                suspect_->stamp = stamp;
                dated.time = take(side, carried(side, frames));
                return dated;
            }
            suspect_.reset();
            untrue_[side] = false;
            dated.time = take(side, stamp);
            return dated;
        }
        dated.untrue = untrue(suspect_->side, suspect_->offset);
        suspect_.reset();
    }
    const CaptureTime ahead = stamp - *latest_;
    if (std::abs(ahead) <= kStampJitter) {
        untrue_[side] = false;
        dated.time = take(side, stamp);
        return dated;
    }
    dated.time = take(side, carried(side, frames));
    if (ahead > 0 && ahead <= kLongestGap) {
        suspect_ = Suspect{side, stamp, offset};
        return dated;
    }
    // Called even when an older suspect is already being reported, because it also marks this side
    // as untrue.
    const auto found = untrue(side, offset);
    if (!dated.untrue)
        dated.untrue = found;
    return dated;
}

std::optional<std::uint64_t> CaptureClock::unconfirmed() const
{
    if (!suspect_ || untrue_[0] || untrue_[1])
        return std::nullopt;
    return suspect_->offset;
}

CaptureTime CaptureClock::carried(int side, int frames) const
{
    const CaptureTime from = last_[side].value_or(*latest_);
    // A direction silent for a while takes up where the other one is.
    return std::max(from + frames * kFrameMicros, *latest_ - kStampJitter);
}

CaptureTime CaptureClock::take(int side, CaptureTime time)
{
    last_[side] = time;
    latest_ = std::max(latest_.value_or(time), time);
    return time;
}

std::optional<std::uint64_t> CaptureClock::untrue(int side, std::uint64_t offset)
{
    // Read before the mark below, or every stamp would look like part of a run.
    const bool runGoesOn = untrue_[0] || untrue_[1];
    untrue_[side] = true;
    if (runGoesOn)
        return std::nullopt;
    return offset;
}

} // namespace e1
