// SPDX-License-Identifier: Apache-2.0
#include "e1/writer/timeline.h"

#include <algorithm>

namespace e1 {

void Timeline::signal(int channel, Side side, std::int64_t frame, std::uint8_t abcd)
{
    auto &steps = lane(channel, side).steps;
    // upper_bound lands behind steps of an equal frame, so those keep the order they were added
    // in: with 10, 20, 20 stored, another 20 goes last.
    const auto after =
        std::upper_bound(steps.begin(), steps.end(), frame,
                         [](std::int64_t at, const LineStep &step) { return at < step.frame; });
    steps.insert(after, {frame, abcd});
    // end_ is exclusive: a step at frame 99 makes it at least 100.
    end_ = std::max(end_, frame + 1);
}

void Timeline::clip(int channel, Side side, std::int64_t from, std::int64_t to,
                    std::shared_ptr<AudioSource> source)
{
    // An empty or reversed span leaves both the lane and end_ untouched.
    if (to <= from)
        return;
    auto &clips = lane(channel, side).clips;
    const auto after =
        std::upper_bound(clips.begin(), clips.end(), from,
                         [](std::int64_t at, const Clip &clip) { return at < clip.from; });
    clips.insert(after, {from, to, std::move(source)});
    end_ = std::max(end_, to);
}

} // namespace e1
