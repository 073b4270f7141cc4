// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/types.h"
#include "signalling/mfblockjudge.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace e1 {

// One direction's MF register receiver on one channel: blocks of 133 samples
// judged by spandsp's R2 MF detector (through the trunk's judge of that
// direction's tones), with the persistence the detector lacks. A signal
// counts when two blocks in a row agree on it (bridging a one-block gap),
// and ends after two blocks without it.
class MfReceiver final
{
public:
    struct Onset
    {
        int signal = 0; // 1–15, 0 for none
        CaptureTime time = 0;
    };

    explicit MfReceiver(MfBlockJudge &judge) : judge_(judge) {}

    // Starts afresh for a new call.
    void restart();
    // Takes count A-law samples, each stride bytes after the one before (a
    // channel's timeslot in consecutive frames); firstTime is the time of the
    // first. Calls heard(index, onset) for each signal recognised, index being
    // the sample that completed the block that recognised it.
    template <typename Heard>
    void push(const std::uint8_t *samples, std::ptrdiff_t stride, int count, CaptureTime firstTime,
              Heard &&heard)
    {
        for (int taken = 0; taken < count;) {
            if (filled_ == 0)
                blockTime_ = firstTime + taken * kFrameMicros;
            const int take = std::min(count - taken, kBlockSamples - filled_);
            // Locals, so that the byte stores need not reload them.
            std::uint8_t *into = block_.data() + filled_;
            const std::uint8_t *from = samples + taken * stride;
            for (int i = 0; i < take; ++i)
                into[i] = from[i * stride];
            filled_ += take;
            taken += take;
            if (filled_ == kBlockSamples) {
                if (const Onset onset = judgeBlock(); onset.signal)
                    heard(taken - 1, onset);
            }
        }
    }

    static constexpr int kBlockSamples = MfBlockJudge::kBlockSamples;

private:
    Onset judgeBlock();

    MfBlockJudge &judge_;
    MfBlockJudge::Block block_{};
    int filled_ = 0;
    CaptureTime blockTime_ = 0;
    int current_ = 0;
    int candidate_ = 0;
    CaptureTime candidateTime_ = 0;
    int agreeing_ = 0;
};

} // namespace e1
