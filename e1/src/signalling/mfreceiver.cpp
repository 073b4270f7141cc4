// SPDX-License-Identifier: Apache-2.0
#include "e1/signalling/mfreceiver.h"

#include "e1/signalling/alawtable.h"
#include "e1/signalling/mfsignal.h"
#include "e1/spandsp.h"

#include <cstring>

namespace e1 {

namespace {
constexpr int kBlocksToAgree = 2;
}

MfReceiver::MfReceiver(bool forward)
    : forward_(forward), detector_(r2_mf_rx_init(nullptr, forward, nullptr, nullptr))
{
}

MfReceiver::~MfReceiver()
{
    r2_mf_rx_free(detector_);
}

void MfReceiver::restart()
{
    r2_mf_rx_init(detector_, forward_, nullptr, nullptr);
    filled_ = 0;
    current_ = 0;
    candidate_ = 0;
    agreeing_ = 0;
}

int MfReceiver::detect()
{
    const auto &linear = aLawToLinearTable();
    std::array<std::int16_t, kBlockSamples> samples;
    for (int i = 0; i < kBlockSamples; ++i)
        samples[i] = linear[block_[i]];
    r2_mf_rx(detector_, samples.data(), kBlockSamples);
    const int detected = r2_mf_rx_get(detector_);
    return detected > 0 ? mfSignal(static_cast<char>(detected)).value_or(0) : 0;
}

int MfReceiver::steadyBlockSignal()
{
    std::int8_t &known = steadySignals_[block_[0]];
    if (known == kNotJudged)
        known = static_cast<std::int8_t>(detect());
    return known;
}

MfReceiver::Onset MfReceiver::judgeBlock()
{
    // Each block shifted by one sample against itself: equal when every
    // sample is the same, as in the idle code between tones.
    const bool steady = std::memcmp(block_.data(), block_.data() + 1, kBlockSamples - 1) == 0;
    const int signal = steady ? steadyBlockSignal() : detect();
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
