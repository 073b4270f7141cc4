// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/types.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

struct r2_mf_rx_state_s;

namespace e1 {

// One direction's MF register receiver on one channel: spandsp's R2 MF
// detector, which judges blocks of 133 samples and reports every change, with
// the persistence it lacks. A signal counts when two blocks in a row agree
// on it (bridging a one-block gap), and ends after two blocks without it.
class MfReceiver final
{
public:
    struct Onset
    {
        int signal = 0; // 1–15, 0 for none
        CaptureTime time = 0;
    };

    explicit MfReceiver(bool forward);
    ~MfReceiver();
    MfReceiver(const MfReceiver &) = delete;
    MfReceiver &operator=(const MfReceiver &) = delete;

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
            for (int i = 0; i < take; ++i)
                block_[static_cast<std::size_t>(filled_ + i)] = samples[(taken + i) * stride];
            filled_ += take;
            taken += take;
            if (filled_ == kBlockSamples) {
                if (const Onset onset = judgeBlock(); onset.signal)
                    heard(taken - 1, onset);
            }
        }
    }

    static constexpr int kBlockSamples = 133;

private:
    static constexpr int kNotJudged = -1;

    Onset judgeBlock();
    // spandsp's answer for the block; its filters start afresh at each block,
    // so the answer depends on the block's samples alone.
    int detect();
    // A block of one repeated sample, judged by spandsp once per value.
    int steadyBlockSignal();

    bool forward_;
    r2_mf_rx_state_s *detector_;
    std::array<std::uint8_t, kBlockSamples> block_{};
    int filled_ = 0;
    CaptureTime blockTime_ = 0;
    int current_ = 0;
    int candidate_ = 0;
    CaptureTime candidateTime_ = 0;
    int agreeing_ = 0;
    std::array<std::int8_t, 256> steadySignals_ = notJudged();

    static constexpr std::array<std::int8_t, 256> notJudged()
    {
        std::array<std::int8_t, 256> signals{};
        signals.fill(kNotJudged);
        return signals;
    }
};

} // namespace e1
