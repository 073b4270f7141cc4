// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace e1 {

// The R2 line signals as ABCD nibbles, with Brazil's values. Seizure
// acknowledged, clear-back and blocked share a code, as do seizure and forced
// release: the call's state tells them apart. Trunks that differ get a table
// of their own.
struct LineCodes
{
    std::uint8_t idle = 0b1001; // also clear-forward and release guard
    std::uint8_t seizure = 0b0001;
    std::uint8_t seizureAcknowledged = 0b1101;
    std::uint8_t answer = 0b0101;
    std::uint8_t clearBack = 0b1101;
    std::uint8_t forcedRelease = 0b0001;
    std::uint8_t blocked = 0b1101;
    // Bits that never change: C and D are 0 1.
    std::uint8_t fixedMask = 0b0011;
    std::uint8_t fixedBits = 0b0001;

    constexpr bool valid(std::uint8_t abcd) const { return (abcd & fixedMask) == fixedBits; }
};

// The same codes with other fixed bits in place of C and D.
constexpr LineCodes withFixedBits(LineCodes codes, std::uint8_t fixedBits)
{
    for (std::uint8_t *abcd :
         {&codes.idle, &codes.seizure, &codes.seizureAcknowledged, &codes.answer, &codes.clearBack,
          &codes.forcedRelease, &codes.blocked})
        *abcd = static_cast<std::uint8_t>((*abcd & ~codes.fixedMask) | fixedBits);
    codes.fixedBits = fixedBits;
    return codes;
}

// ABCD as written in the tables: "1001".
inline std::string abcdText(std::uint8_t abcd)
{
    std::string bits;
    for (int bit = 3; bit >= 0; --bit)
        bits += (abcd >> bit) & 1 ? '1' : '0';
    return bits;
}

} // namespace e1
