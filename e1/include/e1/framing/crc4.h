// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>

namespace e1 {

// The CRC-4 of G.704 (x^4 + x + 1) over a submultiframe, bits taken most
// significant first, as they go on the line.
class Crc4 final
{
public:
    void add(std::uint8_t byte);
    // A whole 32-byte frame, with ts0 in place of its first byte (the C bits
    // count as zeros), eight bytes at a time.
    void addFrame(const std::uint8_t *frame, std::uint8_t ts0);
    // C1 in bit 3 to C4 in bit 0.
    std::uint8_t value() const;
    void reset() { fold_ = 0; }

private:
    std::uint32_t fold_ = 0;
};

} // namespace e1
