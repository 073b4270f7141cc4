// SPDX-License-Identifier: Apache-2.0
#include "signalling/mfreceiver.h"

#include <algorithm>
#include <cstring>

namespace e1 {

void MfReceiver::restart()
{
    end_ = 0;
    untilBlock_ = kBlockSamples;
    hop_ = kHop;
    idle_ = false;
    wokeAt_.reset();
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
    // Blocks are judged back to the last one judged; the first after the
    // idle code gave way is judged back no further, as one that held less of
    // what came would only date a signal a hop earlier.
    const bool woken = wokeAt_ && *wokeAt_ == hops_;
    const std::int64_t previous = first || woken ? hops_ - 1 : hops_ - fresh / kHop;
    const int signal = signalEndingBack(0);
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
    const bool nothingHeard = current_ == 0 && candidate_ == 0;
    const std::uint8_t *end = window_.data() + end_;
    idle_ = nothingHeard &&
            std::memcmp(end - kBlockSamples, end - kBlockSamples + 1, kBlockSamples - 1) == 0;
    idleSample_ = end[-1];
    if (!nothingHeard || idle_ || (wokeAt_ && hops_ - *wokeAt_ >= kHopsPerBlock))
        wokeAt_.reset();
    hop_ = static_cast<int>(hopsToNextBlock()) * kHop;
    untilBlock_ = hop_;
    return onset;
}

void MfReceiver::passIdleBlock()
{
    hops_ += hop_ / kHop;
    hop_ = kBlockSamples;
    untilBlock_ = hop_;
}

void MfReceiver::wake()
{
    idle_ = false;
    // The first block judged holds three hops of what came after the idle
    // code, where spandsp hears a signal in most blocks; the first that
    // holds it is found by judging back.
    const int since = hop_ - untilBlock_;
    hop_ = (since - 1 + 4 * kHop - 1) / kHop * kHop;
    untilBlock_ = hop_ - since;
    wokeAt_ = hops_ + hop_ / kHop;
}

std::int64_t MfReceiver::hopsToNextBlock() const
{
    // Every block while a candidate not yet held a block's length may be
    // heard again; every second once the idle code gave way.
    if (candidate_ != current_ && quiet_)
        return 1;
    if (wokeAt_)
        return 2;
    // Else a block later while nothing is heard or a signal holds (a
    // signal's first block is found by judging back from the block that
    // holds it), or the next block that can decide: the candidate held a
    // block after it began, or the held signal's quiet whole.
    const bool deciding = candidate_ != current_ || (quiet_ && current_ != 0);
    const std::int64_t from = !deciding ? hops_ : quiet_ ? quietFrom_ : candidateFrom_;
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
