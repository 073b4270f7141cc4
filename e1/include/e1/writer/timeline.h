// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/types.h"
#include "e1/writer/audiosource.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>

namespace e1 {

// What each side sends on each channel, in frames from the start of the
// capture: ABCD changes and audio clips (idle A-law between clips). Clips of
// one lane must not overlap. Each lane stays in time order as things are
// placed (at one frame, in the order placed), and the frame composer takes
// off its front what it has made: a timeline holds only what is still to
// be written.
class Timeline final
{
public:
    struct LineStep
    {
        std::int64_t frame = 0;
        std::uint8_t abcd = 0;
    };
    struct Clip
    {
        std::int64_t from = 0;
        std::int64_t to = 0;
        std::shared_ptr<AudioSource> source;
    };
    struct Lane
    {
        std::deque<LineStep> steps;
        std::deque<Clip> clips;
    };

    void signal(int channel, Side side, std::int64_t frame, std::uint8_t abcd);
    void clip(int channel, Side side, std::int64_t from, std::int64_t to,
              std::shared_ptr<AudioSource> source);
    // The frame after the last thing placed.
    std::int64_t end() const { return end_; }

    Lane &lane(int channel, Side side) { return lanes_[sideIndex(side)][channel]; }

private:
    std::array<std::array<Lane, kChannels + 1>, 2> lanes_;
    std::int64_t end_ = 0;
};

} // namespace e1
