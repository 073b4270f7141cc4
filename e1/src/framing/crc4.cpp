// SPDX-License-Identifier: Apache-2.0
#include "e1/framing/crc4.h"

#include "e1/types.h"

#include <array>
#include <bit>
#include <cstring>

namespace e1 {

namespace {
// x^4 + x + 1 is primitive: it divides x^15 + 1. A message therefore leaves
// the same remainder as its bits folded onto 15 (bit i onto bit i mod 15,
// as x^15 = 1), and the register keeps that fold: a frame is then a few
// shifts and exclusive ors of whole words, and the division by the
// polynomial is left for the one remainder read per submultiframe.
constexpr unsigned kFoldBits = 15;
constexpr std::uint32_t kFoldMask = (1U << kFoldBits) - 1;
constexpr std::uint8_t kPolynomialLowBits = 0x3; // x + 1; x^4 is the register's carry

// Times x^shift.
constexpr std::uint32_t rotate(std::uint32_t fold, unsigned shift)
{
    shift %= kFoldBits;
    return shift == 0 ? fold : ((fold << shift) | (fold >> (kFoldBits - shift))) & kFoldMask;
}

constexpr std::uint32_t fold(std::uint64_t word)
{
    word = (word & 0x3FFF'FFFF) ^ (word >> 30); // x^30 = 1: at most 34 bits
    word = (word & kFoldMask) ^ (word >> kFoldBits);
    word = (word & kFoldMask) ^ (word >> kFoldBits);
    return static_cast<std::uint32_t>(word);
}

// Eight bytes of a frame, the first on the line most significant.
std::uint64_t bigEndianWord(const std::uint8_t *bytes)
{
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::little)
        word = __builtin_bswap64(word);
    return word;
}

// The remainder of bits times x^4, by long division.
constexpr std::uint8_t remainderOf(std::uint32_t bits, int count)
{
    std::uint8_t remainder = 0;
    for (int bit = count - 1; bit >= 0; --bit) {
        const auto carry = ((remainder >> 3) ^ (bits >> bit)) & 1;
        remainder = static_cast<std::uint8_t>((remainder << 1) & 0xF);
        if (carry)
            remainder ^= kPolynomialLowBits;
    }
    return remainder;
}

// The remainder of a fold, a table for each of its two bytes.
struct Remainders
{
    std::array<std::uint8_t, 256> low{};
    std::array<std::uint8_t, 128> high{};
};

constexpr Remainders kRemainders = [] {
    Remainders remainders;
    for (std::uint32_t byte = 0; byte < 256; ++byte)
        remainders.low[byte] = remainderOf(byte, 8);
    for (std::uint32_t byte = 0; byte < 128; ++byte)
        remainders.high[byte] = remainderOf(byte << 8, 15);
    return remainders;
}();

constexpr int kFrameBits = kFrameBytes * 8;
constexpr int kWordBits = 64;
} // namespace

void Crc4::add(std::uint8_t byte)
{
    fold_ = rotate(fold_, 8) ^ byte;
}

void Crc4::addFrame(const std::uint8_t *frame, std::uint8_t ts0)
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

std::uint8_t Crc4::value() const
{
    return kRemainders.low[fold_ & 0xFF] ^ kRemainders.high[fold_ >> 8];
}

} // namespace e1
