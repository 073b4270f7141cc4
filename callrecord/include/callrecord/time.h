// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>

namespace calls {

// A moment as microseconds since the Unix epoch, UTC: the capturing host's
// clock for a decoded capture, the system clock for the window.
using Time = std::int64_t;

inline constexpr Time kMicrosPerSecond = 1'000'000;

constexpr Time seconds(std::int64_t count)
{
    return count * kMicrosPerSecond;
}
constexpr Time milliseconds(std::int64_t count)
{
    return count * 1000;
}

// A span of time in seconds, and a number of seconds as a span (rounded
// towards zero).
constexpr double inSeconds(Time span)
{
    return static_cast<double>(span) / kMicrosPerSecond;
}
constexpr Time fromSeconds(double count)
{
    return static_cast<Time>(count * kMicrosPerSecond);
}

} // namespace calls
