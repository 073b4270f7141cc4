// SPDX-License-Identifier: Apache-2.0
#include "signalling/mfreceiver.h"

#include <algorithm>

namespace e1 {

void MfReceiver::restart()
{
    end_ = 0;
    same_ = 0;
    untilBlock_ = kBlockSamples;
    hop_ = kHop;
    idle_ = false;
    hops_ = 0;
    current_ = 0;
    candidate_ = 0;
    last_ = 0;
    quiet_ = false;
    quietBegan_.reset();
}

int MfReceiver::signalEndingBack(int back) const
{
    const std::uint8_t *end = window_.data() + end_ - back;
    return judge_.signalOf(MfBlockJudge::Samples(end - kBlockSamples, kBlockSamples));
}

int MfReceiver::lastSignal(int fresh)
{
    const std::uint8_t *end = window_.data() + end_;
    const std::uint8_t last = end[-1];
    int same = 1;
    while (same < fresh && end[-1 - same] == last)
        ++same;
    same_ = same == fresh && fresh < kBlockSamples && end[-1 - fresh] == last
                ? std::min(same_ + fresh, kBlockSamples)
                : same;
    return same_ == kBlockSamples ? judge_.steadySignalOf(last) : signalEndingBack(0);
}

int MfReceiver::signalOfBlock(std::int64_t block) const
{
    return signalEndingBack(static_cast<int>(hops_ - block) * kHop);
}

MfReceiver::Onset MfReceiver::judgeBlock(CaptureTime lastTime)
{
    // The first block ends a whole block after the start, none before it.
    const bool first = hops_ == 0;
    const int fresh = first ? kBlockSamples : hop_;
    hops_ += fresh / kHop;
    const std::int64_t previous = first ? hops_ - 1 : hops_ - fresh / kHop;
    const int signal = lastSignal(fresh);
    std::int64_t from = hops_;
    const bool holding = current_ != 0 && candidate_ == current_ && !quiet_;
    if (signal == 0 && holding) {
        // The held signal has ended since the last block. Where exactly
        // matters only if another signal comes before the quiet is whole.
        quietBegan_ = previous;
    } else if (signal != last_) {
        // Back over the blocks skipped, to the first of this run.
        while (from - 1 > previous && signalOfBlock(from - 1) == signal)
            --from;
        if (quiet_ && quietBegan_) {
            // The quiet was cut short: back over the blocks skipped before
            // it was seen, to where it began.
            while (quietFrom_ - 1 > *quietBegan_ && signalOfBlock(quietFrom_ - 1) == 0)
                --quietFrom_;
            if (from - 1 - quietFrom_ >= kHopsPerBlock) {
                current_ = 0;
                candidate_ = 0;
            }
        }
    }
    if (signal != 0)
        quietBegan_.reset();
    last_ = signal;
    const Onset onset = follow(signal, from, lastTime - (hops_ - from) * kHop * kFrameMicros);
    hop_ = static_cast<int>(hopsToNextBlock()) * kHop;
    untilBlock_ = hop_;
    idle_ = same_ == kBlockSamples && current_ == 0 && candidate_ == 0;
    idleSample_ = window_[end_ - 1];
    return onset;
}

std::int64_t MfReceiver::hopsToNextBlock() const
{
    // While nothing is heard, every third block: the first block of a
    // signal is found by judging back from the block that holds it.
    if (current_ == 0 && candidate_ == 0)
        return 3;
    // Every block while a candidate not yet held a block's length may be
    // heard again.
    if (candidate_ != current_ && quiet_)
        return 1;
    // Else the next block that can decide: the held signal heard again (or
    // its quiet run whole) a block later, or the candidate held a block
    // after it began.
    const std::int64_t from = quiet_ ? quietFrom_ : candidate_ == current_ ? hops_ : candidateFrom_;
    return std::max<std::int64_t>(from + kHopsPerBlock - hops_, 1);
}

MfReceiver::Onset MfReceiver::follow(int signal, std::int64_t from, CaptureTime fromTime)
{
    if (signal == 0) {
        if (!quiet_) {
            quiet_ = true;
            quietFrom_ = from;
        }
        // Quiet for a whole block's length: what was heard has ended.
        if (hops_ - quietFrom_ >= kHopsPerBlock) {
            current_ = 0;
            candidate_ = 0;
            quietBegan_.reset();
        }
        return {};
    }
    quiet_ = false;
    if (signal != candidate_) {
        candidate_ = signal;
        candidateFrom_ = from;
        // The block that first holds a signal is about half filled by it: the
        // signal began near its middle.
        candidateTime_ = fromTime - (kBlockSamples / 2) * kFrameMicros;
        return {};
    }
    if (signal == current_ || hops_ - candidateFrom_ < kHopsPerBlock)
        return {};
    current_ = signal;
    return {signal, candidateTime_};
}

} // namespace e1
