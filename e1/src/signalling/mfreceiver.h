// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/types.h"
#include "signalling/mfblockjudge.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace e1 {

// One direction's MF register receiver on one channel: blocks of 133
// samples judged by spandsp's R2 MF detector (through the trunk's judge of
// that direction's tones), with the persistence the detector lacks.
//
// spandsp hears a signal in a block it fills by about half. Blocks overlap,
// one ending every 19 samples, so that some fall well wherever a signal
// lies. A signal counts once two blocks that do not overlap hold it (the
// later one starting a whole block after the earlier), with no other signal
// heard between them; and ends once blocks without a signal have followed
// one another for a whole block's length. So a signal of 30 ms is heard
// wherever it falls (at −5 to −34 dBm0 a tone), one shorter than 7 ms never
// (two blocks a block apart cannot both hold enough of it), a dropout of
// 7 ms in a signal is bridged and two equal signals 25 ms apart are two.
//
// Not every block is judged: only the next one that can decide. While
// nothing is heard, every seventh, and none while the idle code lasts (the
// first after it gives way holds three hops of what came, then every
// second); a block after a candidate's first; every seventh while a signal
// holds; a block after its end was seen. When a block's signal is not the
// last one's, the blocks skipped before it are judged back to where the
// change began (after a held signal's end, only if another signal comes
// before its quiet is whole), so that the receiver decides as it would
// judging every block; only a block of another signal amid a run, which
// nothing real sends, goes unseen.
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
            int take = std::min(count - taken, untilBlock_);
            if (end_ + take > kWindow) {
                // The samples the next blocks need, to the front.
                std::memcpy(window_.data(), window_.data() + end_ - kKept, kKept);
                end_ = kKept;
            }
            // Locals, so that the byte stores need not reload them.
            std::uint8_t *into = window_.data() + end_;
            const std::uint8_t *from = samples + taken * stride;
            if (idle_) {
                // Up to the first sample that is not the idle code.
                const std::uint8_t idleSample = idleSample_;
                int same = 0;
                for (; same < take && from[same * stride] == idleSample; ++same)
                    into[same] = idleSample;
                if (same < take) {
                    into[same] = from[same * stride];
                    take = same + 1;
                }
                end_ += take;
                taken += take;
                untilBlock_ -= take;
                if (same < take)
                    wake();
                else if (untilBlock_ == 0)
                    passIdleBlock();
                continue;
            }
            for (int i = 0; i < take; ++i)
                into[i] = from[i * stride];
            end_ += take;
            taken += take;
            untilBlock_ -= take;
            if (untilBlock_ == 0) {
                if (const Onset onset = judgeBlock(firstTime + (taken - 1) * kFrameMicros);
                    onset.signal)
                    heard(taken - 1, onset);
            }
        }
    }

    static constexpr int kBlockSamples = MfBlockJudge::kBlockSamples;
    // Samples from one block's end to the next one's: a seventh of a block.
    static constexpr int kHop = 19;
    static_assert(kBlockSamples % kHop == 0);
    static constexpr int kHopsPerBlock = kBlockSamples / kHop;

private:
    // Judges the block of the last 133 samples, the last of them heard at
    // lastTime.
    Onset judgeBlock(CaptureTime lastTime);
    // The signal of the block that ends back samples before the last one,
    // and of the block that ended at that many hops since the start.
    int signalEndingBack(int back) const;
    int signalOfBlock(std::int64_t block) const;
    // A block's signal, the run of blocks of that signal (or quiet) having
    // begun with the block that ended at from, whose last sample was heard
    // at fromTime.
    Onset follow(int signal, std::int64_t from, CaptureTime fromTime);
    std::int64_t hopsToNextBlock() const;
    // The idle code lasts past another block's end, or gives way to another
    // sample.
    void passIdleBlock();
    void wake();

    MfBlockJudge &judge_;
    // The samples in a row, ending at end_; when full, the last kKept move
    // to the front, which the blocks skipped while a signal held need.
    static constexpr int kWindow = 1024;
    static constexpr int kKept = 3 * kBlockSamples;
    std::array<std::uint8_t, kWindow> window_{};
    int end_ = 0;
    // Samples to the next block's end, and from the last block's end to it.
    int untilBlock_ = kBlockSamples;
    int hop_ = kHop;
    // Quiet, nothing heard, and the last block all idle code: no block is
    // judged until another sample comes; then the block that holds three
    // hops of what came (ending at wokeAt_) and every second one for a
    // block's length after it, until a signal is heard.
    bool idle_ = false;
    std::uint8_t idleSample_ = 0;
    std::optional<std::int64_t> wokeAt_;
    // Where the last block ended, in hops since the start.
    std::int64_t hops_ = 0;
    int current_ = 0;
    // The last block's signal.
    int last_ = 0;
    // The signal of the last run of blocks that held one, where that run
    // began and when its signal began.
    int candidate_ = 0;
    std::int64_t candidateFrom_ = 0;
    CaptureTime candidateTime_ = 0;
    // The last blocks held no signal, from quietFrom_ on; where the held
    // signal was last heard when its end was seen a block after, as the
    // quiet may have begun at any block since.
    bool quiet_ = false;
    std::int64_t quietFrom_ = 0;
    std::optional<std::int64_t> quietBegan_;
};

} // namespace e1
