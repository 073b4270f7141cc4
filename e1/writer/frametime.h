#pragma once

#include "e1/types.h"

#include <cstdint>

namespace e1 {

// Plans speak seconds; the writer counts frames from the capture's start.
inline std::int64_t framesOf(double seconds)
{
    return static_cast<std::int64_t>(seconds * kFramesPerSecond + 0.5);
}

inline constexpr std::int64_t kFramesPerMs = kFramesPerSecond / 1000;

} // namespace e1
