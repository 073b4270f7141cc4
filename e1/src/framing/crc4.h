// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/types.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace e1 {

// The CRC-4 of G.704 (x^4 + x + 1) over a submultiframe, bits taken most
// significant first, as they go on the line.
//
// x^4 + x + 1 is primitive: it divides x^15 + 1. A message therefore leaves
// the same remainder as its bits folded onto 15 (bit i onto bit i mod 15, as
// x^15 = 1), and the register keeps that fold: a frame is then a few shifts
// and exclusive ors of whole words, and the division by the polynomial is
// left for the one remainder read per submultiframe.
class Crc4 final
{
public:
    void add(std::uint8_t byte) { fold_ = rotate(fold_, 8) ^ byte; }
    // A whole 32-byte frame, with ts0 in place of its first byte (the C bits
    // count as zeros), eight bytes at a time. Inline: it runs for every frame.
    void addFrame(const std::uint8_t *frame, std::uint8_t ts0)
    {
        std::uint32_t folded = rotate(fold_, kFrameBits);
        for (int word = 0; word < kFrameBytes / 8; ++word) {
            std::uint64_t bits = bigEndianWord(frame + 8 * word);
            if (word == 0)
                bits = (bits & ~(std::uint64_t{0xFF} << 56)) | std::uint64_t{ts0} << 56;
            folded ^= rotate(fold(bits), kFrameBits - kWordBits * (word + 1));
        }
        fold_ = folded;
    }
    // C1 in bit 3 to C4 in bit 0.
    std::uint8_t value() const;
    void reset() { fold_ = 0; }

private:
    static constexpr unsigned kFoldBits = 15;
    static constexpr std::uint32_t kFoldMask = (1U << kFoldBits) - 1;
    static constexpr int kFrameBits = kFrameBytes * 8;
    static constexpr int kWordBits = 64;

    // Times x^shift.
    static constexpr std::uint32_t rotate(std::uint32_t fold, unsigned shift)
    {
        shift %= kFoldBits;
        return shift == 0 ? fold : ((fold << shift) | (fold >> (kFoldBits - shift))) & kFoldMask;
    }
    static constexpr std::uint32_t fold(std::uint64_t word)
    {
        word = (word & 0x3FFF'FFFF) ^ (word >> 30); // x^30 = 1: at most 34 bits
        word = (word & kFoldMask) ^ (word >> kFoldBits);
        word = (word & kFoldMask) ^ (word >> kFoldBits);
        return static_cast<std::uint32_t>(word);
    }
    // Eight bytes of a frame, the first on the line most significant.
    static std::uint64_t bigEndianWord(const std::uint8_t *bytes)
    {
        std::uint64_t word;
        std::memcpy(&word, bytes, sizeof word);
        if constexpr (std::endian::native == std::endian::little)
            word = __builtin_bswap64(word);
        return word;
    }

    std::uint32_t fold_ = 0;
};

} // namespace e1
