// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callrecord/callrecord.h"
#include "e1/decoder/decodersink.h"
#include "e1/types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace e1 {

// Pairs the two directions' samples of one call: each direction arrives in
// its own blocks, so the sink gets them in equal runs. A direction that stops
// (no data) is filled with idle A-law so that the other one flows on.
class CallAudio final
{
public:
    CallAudio();
    void start();
    // Takes count samples of one direction, each stride bytes after the one
    // before (0: the same sample count times).
    void push(Side side, const std::uint8_t *samples, std::ptrdiff_t stride, int count)
    {
        auto &kept = samples_[sideIndex(side)];
        const std::size_t end = kept.size();
        kept.resize(end + static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            kept[end + static_cast<std::size_t>(i)] = samples[i * stride];
    }
    // Hands over what both directions have; call after each block.
    void deliver(const calls::CallRecord &call, DecoderReports &sink);
    // Hands over everything, padding the shorter direction.
    void finish(const calls::CallRecord &call, DecoderReports &sink);

private:
    void handOver(const calls::CallRecord &call, DecoderReports &sink, std::size_t count);

    std::vector<std::uint8_t> samples_[2];
};

} // namespace e1
