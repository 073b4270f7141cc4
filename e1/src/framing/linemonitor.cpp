// SPDX-License-Identifier: Apache-2.0
#include "framing/linemonitor.h"

#include <bit>

namespace e1 {

int LineMonitor::marks(const std::uint8_t *frame)
{
    int count = 0;
    for (int i = 0; i < kFrameBytes; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, frame + i, sizeof word);
        count += std::popcount(word);
    }
    return count;
}

} // namespace e1
