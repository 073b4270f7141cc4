// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/types.h"

#include <cmath>
#include <cstdint>

namespace e1 {

// Plans speak seconds; the writer counts frames from the capture's start.
inline std::int64_t framesOf(double seconds)
{
    return std::llround(seconds * kFramesPerSecond);
}

inline constexpr std::int64_t kFramesPerMs = kFramesPerSecond / 1000;

} // namespace e1
