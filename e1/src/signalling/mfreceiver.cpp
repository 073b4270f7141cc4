// SPDX-License-Identifier: Apache-2.0
#include "signalling/mfreceiver.h"

namespace e1 {

namespace {
constexpr int kBlocksToAgree = 2;
}

void MfReceiver::restart()
{
    filled_ = 0;
    current_ = 0;
    candidate_ = 0;
    agreeing_ = 0;
}

MfReceiver::Onset MfReceiver::judgeBlock()
{
    const int signal = judge_.signalOf(block_);
    filled_ = 0;

    if (signal != candidate_) {
        candidate_ = signal;
        candidateTime_ = blockTime_;
        agreeing_ = 1;
    } else if (agreeing_ < kBlocksToAgree) {
        ++agreeing_;
    }
    if (agreeing_ < kBlocksToAgree || candidate_ == current_)
        return {};
    current_ = candidate_;
    return current_ ? Onset{current_, candidateTime_} : Onset{};
}

} // namespace e1
