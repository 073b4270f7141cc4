// SPDX-License-Identifier: Apache-2.0
#include "signalling/mfblockjudge.h"

#include "e1/signalling/alawtable.h"
#include "e1/signalling/mfsignal.h"
#include "spandspheaders.h"

#include <cstring>
#include <utility>

namespace e1 {

namespace {
// Places for verdicts, in pairs: a full trunk's tones from two switches,
// with their onsets and ends, take most of them (2.2 MB a direction).
constexpr std::size_t kVerdicts = std::size_t{1} << 14;

std::size_t pairOf(const MfBlockJudge::Block &block)
{
    constexpr std::uint64_t kMultiplier = 0x9E37'79B9'7F4A'7C15; // 2^64 / the golden ratio
    std::uint64_t hash = 0;
    std::size_t at = 0;
    for (; at + sizeof hash <= block.size(); at += sizeof hash) {
        std::uint64_t word;
        std::memcpy(&word, block.data() + at, sizeof word);
        hash = (hash ^ word) * kMultiplier;
        hash ^= hash >> 29;
    }
    for (; at < block.size(); ++at)
        hash = (hash ^ block[at]) * kMultiplier;
    hash ^= hash >> 32;
    return static_cast<std::size_t>(hash) & (kVerdicts - 2);
}
} // namespace

MfBlockJudge::MfBlockJudge(bool forward)
    : detector_(r2_mf_rx_init(nullptr, forward, nullptr, nullptr))
{
}

MfBlockJudge::~MfBlockJudge()
{
    r2_mf_rx_free(detector_);
}

int MfBlockJudge::detect(const Block &block)
{
    const auto &linear = aLawToLinearTable();
    std::array<std::int16_t, kBlockSamples> samples;
    for (int i = 0; i < kBlockSamples; ++i)
        samples[i] = linear[block[i]];
    // A whole block: the detector judges it and starts afresh.
    r2_mf_rx(detector_, samples.data(), kBlockSamples);
    const int detected = r2_mf_rx_get(detector_);
    return detected > 0 ? mfSignal(static_cast<char>(detected)).value_or(0) : 0;
}

int MfBlockJudge::signalOf(const Block &block)
{
    // The block shifted by one sample against itself: equal when every
    // sample is the same, as in the idle code between tones.
    if (std::memcmp(block.data(), block.data() + 1, kBlockSamples - 1) == 0) {
        std::int8_t &known = steadySignals_[block[0]];
        if (known == kEmpty)
            known = static_cast<std::int8_t>(detect(block));
        return known;
    }
    // Made with the first tone: a trunk without MF signalling needs none.
    if (verdicts_.empty())
        verdicts_.resize(kVerdicts);
    // Two places for each hash, the one used last first; a new block takes
    // the first and moves its verdict to the second.
    Verdict *pair = &verdicts_[pairOf(block)];
    if (pair[0].signal != kEmpty && pair[0].block == block)
        return pair[0].signal;
    if (pair[1].signal != kEmpty && pair[1].block == block) {
        std::swap(pair[0], pair[1]);
        return pair[0].signal;
    }
    pair[1] = pair[0];
    pair[0] = {block, static_cast<std::int8_t>(detect(block))};
    return pair[0].signal;
}

} // namespace e1
