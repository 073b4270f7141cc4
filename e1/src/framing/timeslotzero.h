// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>

namespace e1::ts0 {

// TS0 of G.704, bit 1 (the Si bit) being the most significant.
inline constexpr std::uint8_t kSiBit = 0x80;
inline constexpr std::uint8_t kAlignmentMask = 0x7F;
inline constexpr std::uint8_t kAlignmentWord = 0x1B; // x0011011
inline constexpr std::uint8_t kNonAlignmentBit = 0x40;
inline constexpr std::uint8_t kRemoteAlarmBit = 0x20;
inline constexpr std::uint8_t kNationalBits = 0x1F;

constexpr bool isAlignmentWord(std::uint8_t byte)
{
    return (byte & kAlignmentMask) == kAlignmentWord;
}
constexpr bool isNonAlignmentWord(std::uint8_t byte)
{
    return (byte & kNonAlignmentBit) != 0;
}

} // namespace e1::ts0
