// SPDX-License-Identifier: Apache-2.0
#include "framing/crc4.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace e1 {
namespace {

// A submultiframe's worth of bytes that is not all alike.
std::vector<std::uint8_t> submultiframe()
{
    // Eight frames of 32 bytes. As 37 is odd, i * 37 + 11 modulo 256 takes every byte value
    // exactly once: 11, 48, 85 and so on.
    std::vector<std::uint8_t> bytes(256);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    return bytes;
}

// Starts from a fresh Crc4 and goes byte by byte, without addFrame().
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
    // Bits enter from the high end, so the CRC has to sit in the high four bits to follow the
    // message directly. The four zeros after it leave a remainder of zero at zero.
    bytes.push_back(static_cast<std::uint8_t>(crc << 4));
    EXPECT_EQ(crcOf(bytes), 0);
}

TEST(Crc4, SingleBitErrorsChangeTheCrc)
{
    const auto bytes = submultiframe();
    const std::uint8_t good = crcOf(bytes);
    // Steps of 17 reach 16 bytes, from 0 to 255, each at a different place in its frame; with
    // eight bits each that makes 128 single errors.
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
        // The first bit of timeslot 0 is taken as zero. The second frame starts with 171, which
        // becomes 43, so an addFrame() that read this byte from the frame instead of its argument
        // would be noticed.
        const std::uint8_t ts0 = bytes[frame] & 0x7F;
        byBytes.add(ts0);
        for (std::size_t i = 1; i < 32; ++i)
            byBytes.add(bytes[frame + i]);
        byFrames.addFrame(&bytes[frame], ts0);
        // Neither CRC is reset between frames, so this also checks that the remainder carries over
        // from one frame to the next.
        EXPECT_EQ(byFrames.value(), byBytes.value()) << "frame " << frame / 32;
    }
}

// The remainder by long division, bit by bit, as the bits go on the line.
std::uint8_t longDivision(const std::vector<std::uint8_t> &bytes)
{
    int remainder = 0;
    for (const auto byte : bytes) {
        for (int bit = 7; bit >= 0; --bit) {
            // Joining the message bit at the top of the remainder has the effect of four zero bits
            // after the message. For 0x80 the remainder goes 3, 6, 12, 11, 5, 10, 7, 14, which is
            // the 1110 expected above.
            const int carry = ((remainder >> 3) ^ (byte >> bit)) & 1;
            remainder = (remainder << 1) & 0xF;
            if (carry)
                remainder ^= 0x3; // x^4 = x + 1
        }
    }
    return static_cast<std::uint8_t>(remainder);
}

std::vector<std::uint8_t> randomBytes(std::mt19937 &random, std::size_t count)
{
    // Draws int because the standard doesn't define this distribution for 8-bit types.
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> bytes(count);
    for (auto &value : bytes)
        value = static_cast<std::uint8_t>(byte(random));
    return bytes;
}

TEST(Crc4, BytesMatchLongDivisionAtEveryLength)
{
    // A fixed seed gives the same bytes on each run, so a failing length can be repeated.
    std::mt19937 random(7);
    for (std::size_t length = 1; length <= 40; ++length) {
        const auto bytes = randomBytes(random, length);
        EXPECT_EQ(crcOf(bytes), longDivision(bytes)) << "length " << length;
    }
}

TEST(Crc4, FramesMatchLongDivisionAfterEachFrame)
{
    std::mt19937 random(11);
    for (int trial = 0; trial < 20; ++trial) {
        const auto bytes = randomBytes(random, 256);
        Crc4 crc;
        for (std::size_t end = 32; end <= bytes.size(); end += 32) {
            // Timeslot 0 is passed unmasked here, so the frame counts exactly as its 32 bytes do
            // in the long division.
            crc.addFrame(&bytes[end - 32], bytes[end - 32]);
            // The division starts again from the first byte each time, so an error in one frame's
            // step can't hide in both results.
            const std::vector<std::uint8_t> sent(bytes.begin(),
                                                 bytes.begin() + static_cast<std::ptrdiff_t>(end));
            EXPECT_EQ(crc.value(), longDivision(sent)) << "trial " << trial << " bytes " << end;
        }
    }
}

} // namespace
} // namespace e1
