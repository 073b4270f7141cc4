// SPDX-License-Identifier: Apache-2.0
#include "framing/crc4.h"

#include <array>

namespace e1 {

namespace {
constexpr std::uint8_t kPolynomialLowBits = 0x3; // x + 1; x^4 is the register's carry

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
} // namespace

std::uint8_t Crc4::value() const
{
    return kRemainders.low[fold_ & 0xFF] ^ kRemainders.high[fold_ >> 8];
}

} // namespace e1
