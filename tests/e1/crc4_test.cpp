// SPDX-License-Identifier: Apache-2.0
#include "e1/framing/crc4.h"

#include <gtest/gtest.h>
#include <vector>

namespace e1 {
namespace {

// A submultiframe's worth of bytes that is not all alike.
std::vector<std::uint8_t> submultiframe()
{
    std::vector<std::uint8_t> bytes(256);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    return bytes;
}

std::uint8_t crcOf(const std::vector<std::uint8_t> &bytes)
{
    Crc4 crc;
    for (const auto byte : bytes)
        crc.add(byte);
    return crc.value();
}

TEST(Crc4, MessageFollowedByItsCrcLeavesNoRemainder)
{
    auto bytes = submultiframe();
    const std::uint8_t crc = crcOf(bytes);
    bytes.push_back(static_cast<std::uint8_t>(crc << 4));
    EXPECT_EQ(crcOf(bytes), 0);
}

TEST(Crc4, SingleBitErrorsChangeTheCrc)
{
    const auto bytes = submultiframe();
    const std::uint8_t good = crcOf(bytes);
    for (std::size_t byte = 0; byte < bytes.size(); byte += 17) {
        for (int bit = 0; bit < 8; ++bit) {
            auto damaged = bytes;
            damaged[byte] ^= static_cast<std::uint8_t>(1 << bit);
            EXPECT_NE(crcOf(damaged), good) << "byte " << byte << " bit " << bit;
        }
    }
}

TEST(Crc4, OneBitMessageMatchesLongDivision)
{
    // x^7 · x^4 = x^11 mod x^4 + x + 1 is x^3 + x^2 + x (1110).
    EXPECT_EQ(crcOf({0x80}), 0b1110);
}

TEST(Crc4, WholeFramesGiveTheSameRemainderAsTheirBytes)
{
    const auto bytes = submultiframe();
    Crc4 byBytes;
    Crc4 byFrames;
    for (std::size_t frame = 0; frame < bytes.size(); frame += 32) {
        const std::uint8_t ts0 = bytes[frame] & 0x7F;
        byBytes.add(ts0);
        for (std::size_t i = 1; i < 32; ++i)
            byBytes.add(bytes[frame + i]);
        byFrames.addFrame(&bytes[frame], ts0);
        EXPECT_EQ(byFrames.value(), byBytes.value()) << "frame " << frame / 32;
    }
}

} // namespace
} // namespace e1
