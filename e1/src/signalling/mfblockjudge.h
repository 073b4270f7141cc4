// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

struct r2_mf_rx_state_s;

namespace e1 {

// spandsp's R2 MF detector judging blocks of 133 A-law samples for one
// direction's tones (forward or backward), shared by every channel of a
// trunk. The detector starts afresh at each block, so its verdict depends on
// the block's samples alone; the verdicts of blocks already judged are kept.
// A switch makes each tone from samples of its own and a digital trunk
// carries them unchanged, so the same blocks come again call after call, and
// the idle code between tones is one repeated sample. Remembering never
// changes a verdict; tones that never come again the same are judged anew.
class MfBlockJudge final
{
public:
    static constexpr int kBlockSamples = 133;
    using Block = std::array<std::uint8_t, kBlockSamples>;
    using Samples = std::span<const std::uint8_t, kBlockSamples>;

    explicit MfBlockJudge(bool forward);
    ~MfBlockJudge();
    MfBlockJudge(const MfBlockJudge &) = delete;
    MfBlockJudge &operator=(const MfBlockJudge &) = delete;

    // The signal the block holds, 1–15, or 0 for none.
    int signalOf(Samples block);

private:
    static constexpr std::int8_t kEmpty = -1;
    struct Verdict
    {
        Block block{};
        std::int8_t signal = kEmpty;
    };

    int detect(Samples block);

    r2_mf_rx_state_s *detector_;
    // Placed by the block's hash, two to a hash; a new block pushes out the
    // older verdict of its place, so that memory stays bounded.
    std::vector<Verdict> verdicts_;
    // Blocks of one repeated sample, by that sample.
    std::array<std::int8_t, 256> steadySignals_ = empty();

    static constexpr std::array<std::int8_t, 256> empty()
    {
        std::array<std::int8_t, 256> signals{};
        signals.fill(kEmpty);
        return signals;
    }
};

// A trunk's judges, one for each direction's tones.
struct MfBlockJudges
{
    MfBlockJudge forward{true};
    MfBlockJudge backward{false};
};

} // namespace e1
