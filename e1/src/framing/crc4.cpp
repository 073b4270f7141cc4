// SPDX-License-Identifier: Apache-2.0
#include "e1/framing/crc4.h"

#include "e1/types.h"

#include <array>

namespace e1 {

namespace {
constexpr std::uint8_t kPolynomialLowBits = 0x3; // x + 1; x^4 is the register's carry

using ByteTable = std::array<std::array<std::uint8_t, 256>, 16>;

// The remainder after shifting a byte into each possible remainder.
constexpr ByteTable kTable = [] {
    ByteTable table{};
    for (int start = 0; start < 16; ++start) {
        for (int byte = 0; byte < 256; ++byte) {
            int remainder = start;
            for (int bit = 7; bit >= 0; --bit) {
                const int carry = ((remainder >> 3) ^ (byte >> bit)) & 1;
                remainder = (remainder << 1) & 0xF;
                if (carry)
                    remainder ^= kPolynomialLowBits;
            }
            table[start][byte] = static_cast<std::uint8_t>(remainder);
        }
    }
    return table;
}();

// The CRC is linear: a frame's remainder is the old remainder carried over
// 32 zero bytes, plus each byte's share at its place in the frame.
struct FrameTables
{
    std::array<std::array<std::uint8_t, 256>, kFrameBytes> share{};
    std::array<std::uint8_t, 16> carried{};
};

// Built once at start-up: over a million steps, beyond what some compilers
// evaluate at compile time.
const FrameTables kFrame = [] {
    FrameTables tables{};
    for (int place = 0; place < kFrameBytes; ++place) {
        for (int byte = 0; byte < 256; ++byte) {
            std::uint8_t remainder = kTable[0][byte];
            for (int after = place + 1; after < kFrameBytes; ++after)
                remainder = kTable[remainder][0];
            tables.share[place][byte] = remainder;
        }
    }
    for (int start = 0; start < 16; ++start) {
        std::uint8_t remainder = static_cast<std::uint8_t>(start);
        for (int i = 0; i < kFrameBytes; ++i)
            remainder = kTable[remainder][0];
        tables.carried[start] = remainder;
    }
    return tables;
}();
} // namespace

void Crc4::add(std::uint8_t byte)
{
    remainder_ = kTable[remainder_][byte];
}

void Crc4::addFrame(const std::uint8_t *frame, std::uint8_t ts0)
{
    std::uint8_t remainder = kFrame.carried[remainder_] ^ kFrame.share[0][ts0];
    for (int place = 1; place < kFrameBytes; ++place)
        remainder ^= kFrame.share[place][frame[place]];
    remainder_ = remainder;
}

} // namespace e1
