#include "e1/framing/crc4.h"

#include <array>

namespace e1 {

namespace {
constexpr std::uint8_t kPolynomialLowBits = 0x3; // x + 1; x^4 is the register's carry

// The remainder after shifting a byte into each possible remainder.
constexpr auto kTable = [] {
    std::array<std::array<std::uint8_t, 256>, 16> table{};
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
} // namespace

void Crc4::add(std::uint8_t byte)
{
    remainder_ = kTable[remainder_][byte];
}

} // namespace e1
