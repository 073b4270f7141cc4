// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/types.h"

#include <array>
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
    // Takes one A-law sample; time is the time of that sample. Returns the
    // onset of a signal when one is recognised.
    Onset push(std::uint8_t aLaw, CaptureTime time)
    {
        if (filled_ == 0)
            blockTime_ = time;
        block_[filled_++] = aLaw;
        return filled_ == kBlockSamples ? judgeBlock() : Onset{};
    }

    static constexpr int kBlockSamples = 133;

private:
    Onset judgeBlock();

    bool forward_;
    r2_mf_rx_state_s *detector_;
    std::array<std::uint8_t, kBlockSamples> block_{};
    int filled_ = 0;
    CaptureTime blockTime_ = 0;
    int current_ = 0;
    int candidate_ = 0;
    CaptureTime candidateTime_ = 0;
    int agreeing_ = 0;
};

} // namespace e1
