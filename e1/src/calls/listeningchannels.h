// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/types.h"

#include <array>
#include <vector>

namespace e1 {

// The channels whose voice samples someone needs (register phase or
// recording), kept as a short list for the per-frame loop.
class ListeningChannels final
{
public:
    void set(int channel, bool listening)
    {
        if (flags_[channel] != listening) {
            flags_[channel] = listening;
            stale_ = true;
        }
    }
    const std::vector<int> &list()
    {
        if (stale_) {
            list_.clear();
            for (int channel = 1; channel <= kChannels; ++channel) {
                if (flags_[channel])
                    list_.push_back(channel);
            }
            stale_ = false;
        }
        return list_;
    }

private:
    std::array<bool, kChannels + 1> flags_{};
    std::vector<int> list_;
    bool stale_ = false;
};

} // namespace e1
