/*
 * Collects line steps and audio clips per channel and side in whatever order they arrive, while
 * end_ tracks the first frame after all of them. Adding only appends, so sort() must run before
 * anything relies on time order.
 */
#include "e1/writer/timeline.h"

#include <algorithm>

namespace e1 {

void Timeline::signal(int channel, Side side, std::int64_t frame, std::uint8_t abcd)
{
    lane(channel, side).steps.push_back({frame, abcd});
    end_ = std::max(end_, frame + 1);
}

void Timeline::clip(int channel, Side side, std::int64_t from, std::int64_t to,
                    std::shared_ptr<AudioSource> source)
{
    if (to <= from)
        return;
    lane(channel, side).clips.push_back({from, to, std::move(source)});
    end_ = std::max(end_, to);
}

void Timeline::sort()
{
    for (auto &side : lanes_) {
        for (auto &lane : side) {
            // Stable, so steps sharing a frame keep the order they were added in.
            std::stable_sort(lane.steps.begin(), lane.steps.end(),
                             [](const auto &a, const auto &b) { return a.frame < b.frame; });
            std::stable_sort(lane.clips.begin(), lane.clips.end(),
                             [](const auto &a, const auto &b) { return a.from < b.from; });
        }
    }
}

} // namespace e1
