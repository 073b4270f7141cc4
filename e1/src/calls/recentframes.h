// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/types.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace e1 {

// The frames one direction of the trunk carried last, with their times: a
// line signal is known only once it has held 20 ms, and a channel whose
// register phase begins then hears its samples from the signal's start on.
class RecentFrames final
{
public:
    // 64 ms: the line signal's 20 ms, and the other direction's blocks
    // read ahead or behind.
    static constexpr int kFrames = 512;

    // Frames heard in a row, the first at firstTime.
    void add(const std::uint8_t *frames, int count, CaptureTime firstTime)
    {
        // Only the last kFrames can be kept.
        const int skip = std::max(count - kFrames, 0);
        for (int i = skip; i < count;) {
            const int run = std::min(count - i, kFrames - next_);
            std::memcpy(frames_.data() + next_ * kFrameBytes, frames + i * kFrameBytes,
                        static_cast<std::size_t>(run) * kFrameBytes);
            for (int j = 0; j < run; ++j)
                times_[next_ + j] = firstTime + (i + j) * kFrameMicros;
            next_ = (next_ + run) % kFrames;
            held_ = std::min(held_ + run, kFrames);
            i += run;
        }
    }

    // The channel's samples of the frames kept from since on, oldest first,
    // as take(samples, stride, count, firstTime) of frames in a row.
    template <typename Take> void replay(int channel, CaptureTime since, Take &&take) const
    {
        int count = 0;
        while (count < held_ && times_[(next_ - count - 1 + kFrames) % kFrames] >= since)
            ++count;
        const int slot = timeslotOfChannel(channel);
        for (int first = (next_ - count + kFrames) % kFrames; count > 0;) {
            const int run = std::min(count, kFrames - first);
            take(frames_.data() + first * kFrameBytes + slot, std::ptrdiff_t{kFrameBytes}, run,
                 times_[first]);
            count -= run;
            first = 0;
        }
    }

private:
    std::array<std::uint8_t, kFrames * kFrameBytes> frames_{};
    std::array<CaptureTime, kFrames> times_{};
    int next_ = 0;
    int held_ = 0;
};

// Both directions' recent frames.
struct RecentFramesBySide
{
    std::array<RecentFrames, 2> sides;

    RecentFrames &of(Side side) { return sides[sideIndex(side)]; }
    const RecentFrames &of(Side side) const { return sides[sideIndex(side)]; }
};

} // namespace e1
