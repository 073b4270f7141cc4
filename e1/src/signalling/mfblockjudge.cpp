// SPDX-License-Identifier: Apache-2.0
#include "signalling/mfblockjudge.h"

#include "e1/signalling/alawtable.h"
#include "e1/signalling/mfsignal.h"
#include "spandspheaders.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace e1 {

namespace {
// Places for verdicts, in pairs: a full trunk's tones from two switches,
// with their onsets and ends, take most of them (2.2 MB a direction).
constexpr std::size_t kVerdicts = std::size_t{1} << 14;

std::size_t pairOf(MfBlockJudge::Samples block)
{
    constexpr std::uint64_t kMultiplier = 0x9E37'79B9'7F4A'7C15; // 2^64 / the golden ratio
    constexpr std::size_t kWord = sizeof(std::uint64_t);
    constexpr std::size_t kLanes = 4;
    const auto word = [&](std::size_t at) {
        std::uint64_t value;
        std::memcpy(&value, block.data() + at, kWord);
        return value;
    };
    const auto mix = [](std::uint64_t hash, std::uint64_t value) {
        hash = (hash ^ value) * kMultiplier;
        return hash ^ (hash >> 29);
    };
    // Four lanes of words, so that each multiplication need not wait for
    // the one before; then the last word, which overlaps the one before it.
    std::array<std::uint64_t, kLanes> lanes{1, 2, 3, 4};
    for (std::size_t at = 0; at + kLanes * kWord <= block.size(); at += kLanes * kWord) {
        for (std::size_t lane = 0; lane < kLanes; ++lane)
            lanes[lane] = mix(lanes[lane], word(at + lane * kWord));
    }
    std::uint64_t hash = word(block.size() - kWord);
    for (const std::uint64_t lane : lanes)
        hash = mix(hash, lane);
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

int MfBlockJudge::detect(Samples block)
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

int MfBlockJudge::signalOf(Samples block)
{
    // The block shifted by one sample against itself: equal when every
    // sample is the same, as in the idle code between tones.
    if (block[0] == block[1] &&
        std::memcmp(block.data(), block.data() + 1, kBlockSamples - 1) == 0) {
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
    const auto holds = [&](const Verdict &verdict) {
        return verdict.signal != kEmpty && std::ranges::equal(verdict.block, block);
    };
    if (holds(pair[0]))
        return pair[0].signal;
    if (holds(pair[1])) {
        std::swap(pair[0], pair[1]);
        return pair[0].signal;
    }
    pair[1] = pair[0];
    std::ranges::copy(block, pair[0].block.begin());
    pair[0].signal = static_cast<std::int8_t>(detect(block));
    return pair[0].signal;
}

} // namespace e1
