// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callrecord/callrecord.h"

#include <cstdint>

namespace e1 {

// Microseconds since the Unix epoch on the capturing host's clock.
using CaptureTime = calls::Time;

// The direction a signal travels in, named after the side that sends it:
// Network is the network→PBX direction, Pbx the other one.
enum class Side { Network, Pbx };

constexpr Side otherSide(Side side)
{
    return side == Side::Network ? Side::Pbx : Side::Network;
}
constexpr int sideIndex(Side side)
{
    return side == Side::Network ? 0 : 1;
}

// Incoming calls are seized from the network side, outgoing ones by the PBX.
constexpr Side forwardSide(calls::Direction direction)
{
    return direction == calls::Direction::Incoming ? Side::Network : Side::Pbx;
}

inline constexpr int kChannels = 30;
inline constexpr int kTimeslots = 32;
inline constexpr int kFrameBytes = kTimeslots;
inline constexpr int kFramesPerSecond = 8000;
inline constexpr CaptureTime kFrameMicros = 125;
inline constexpr int kMultiframeFrames = 16;
inline constexpr std::uint8_t kIdleALaw = 0xD5;

// Channels 1–15 ride in timeslots 1–15, channels 16–30 in 17–31.
constexpr int timeslotOfChannel(int channel)
{
    return channel <= 15 ? channel : channel + 1;
}

} // namespace e1
