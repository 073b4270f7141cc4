// SPDX-License-Identifier: Apache-2.0
// The CRC-4 errored blocks of an aligned line, told as alarm 256 with their
// count, at most once a second, none on a sound line.
#include "decoder/trunkdecoder.h"
#include "writer/framecomposer.h"

#include "e1/decoder/decodersink.h"

#include <gtest/gtest.h>

#include <vector>

namespace e1 {
namespace {

constexpr CaptureTime kStart = calls::seconds(1'800'000'000);
constexpr int kFramesPerBlock = 8; // a millisecond

struct CrcErrors final : DecoderSink
{
    void event(const Event &event) override
    {
        if (event.kind == EventKind::Alarm && event.value == alarm::Crc4Errors)
            told.push_back(event);
    }
    std::vector<Event> told;
};

// `seconds` of the network's idle frames with CRC-4, the submultiframes
// whose first frame is in `damaged` spoiled, fed a millisecond at a time.
std::vector<Event> decode(double seconds, const std::vector<int> &damaged)
{
    const int frames = static_cast<int>(seconds * kFramesPerSecond);
    Timeline timeline;
    FrameComposer composer(timeline, Side::Network, {}, true);
    std::vector<std::uint8_t> line(static_cast<std::size_t>(frames) * kFrameBytes);
    composer.compose(line);
    for (const int frame : damaged)
        line[static_cast<std::size_t>(frame) * kFrameBytes + 7] ^= 0x10;
    CrcErrors sink;
    TrunkDecoder decoder(DecoderOptions{}, sink);
    for (int first = 0; first + kFramesPerBlock <= frames; first += kFramesPerBlock) {
        FrameBlock block;
        block.side = Side::Network;
        block.time = kStart + (first + kFramesPerBlock) * kFrameMicros;
        block.frames = std::span(line).subspan(static_cast<std::size_t>(first) * kFrameBytes,
                                               kFramesPerBlock * kFrameBytes);
        decoder.frames(block);
    }
    decoder.finish();
    return sink.told;
}

TEST(Crc4Errors, NoneOnASoundLine)
{
    EXPECT_TRUE(decode(3, {}).empty());
}

TEST(Crc4Errors, AreCountedAndToldAtMostOnceASecond)
{
    // Three spoiled blocks within the first second (after the multiframe
    // is found), two in the third.
    const std::vector<Event> told = decode(3.2, {4000, 5600, 6400, 17600, 18400});
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[0].count, 1);
    EXPECT_EQ(told[0].text, "1 errored blocks");
    EXPECT_TRUE(told[0].on);
    EXPECT_EQ(told[0].side, Side::Network);
    // The next ones wait for a second to pass since the first was told.
    EXPECT_EQ(told[1].count, 2);
    EXPECT_GE(told[1].time - told[0].time, calls::seconds(1));
    EXPECT_EQ(told[2].count, 2);
    EXPECT_GE(told[2].time - told[1].time, calls::seconds(1));
}

} // namespace
} // namespace e1
