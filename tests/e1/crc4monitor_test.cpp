// SPDX-License-Identifier: Apache-2.0
#include "framing/crc4monitor.h"
#include "writer/framecomposer.h"

#include <gtest/gtest.h>
#include <vector>

namespace e1 {
namespace {

// Idle frames as the writer makes them, starting at frame 5 of a multiframe.
std::vector<std::uint8_t> idleFrames(int count, bool crc4)
{
    Timeline timeline;
    FrameComposer composer(timeline, Side::Network, {}, crc4);
    // Five frames more than asked for are composed and then cut off the front, so that the monitor
    // doesn't start on a multiframe boundary.
    std::vector<std::uint8_t> frames(static_cast<std::size_t>((count + 5) * kFrameBytes));
    composer.compose(frames);
    frames.erase(frames.begin(), frames.begin() + 5 * kFrameBytes);
    return frames;
}

// Pushes the frames; the first one is an alignment frame when first is true.
int push(Crc4Monitor &monitor, const std::vector<std::uint8_t> &frames, bool first)
{
    int resynchronisations = 0;
    // Alignment frames alternate. With first false, frame 0 is not one and frame 1 is; this suits
    // idleFrames(), which starts at the odd frame 5.
    for (std::size_t i = 0; i < frames.size() / kFrameBytes; ++i)
        resynchronisations += monitor.push(frames.data() + i * kFrameBytes, (i % 2 == 0) == first);
    return resynchronisations;
}

TEST(Crc4Monitor, FindsTheMultiframeAndFindsNoErrorsOnASoundLine)
{
    Crc4Monitor monitor;
    const auto frames = idleFrames(1600, true);
    // Three multiframes' worth of frames to align in. The number is even, so the rest can be
    // pushed with the same value of first.
    push(monitor, std::vector<std::uint8_t>(frames.begin(), frames.begin() + 48 * kFrameBytes),
         false);
    EXPECT_TRUE(monitor.aligned());
    EXPECT_EQ(push(monitor,
                   std::vector<std::uint8_t>(frames.begin() + 48 * kFrameBytes, frames.end()),
                   false),
              0);
    EXPECT_EQ(monitor.errors(), 0);
}

TEST(Crc4Monitor, CountsADamagedSubmultiframeOnce)
{
    Crc4Monitor monitor;
    auto frames = idleFrames(800, true);
    // One bit in timeslot 7, long after alignment. Frame 400 here is frame 405 as composed, the
    // sixth of its submultiframe, so just one block is hit.
    frames[400 * kFrameBytes + 7] ^= 0x10;
    push(monitor, frames, false);
    EXPECT_TRUE(monitor.aligned());
    EXPECT_EQ(monitor.errors(), 1);
}

TEST(Crc4Monitor, IsNeverAlignedOnALineWithoutCrc4)
{
    Crc4Monitor monitor;
    // With no multiframe to be found, blocks must not be counted as errored.
    push(monitor, idleFrames(800, false), false);
    EXPECT_FALSE(monitor.aligned());
    EXPECT_EQ(monitor.errors(), 0);
}

TEST(Crc4Monitor, AsksForANewFrameSearchWhenAlmostEveryCrcFails)
{
    Crc4Monitor monitor;
    // The first 64 frames stay sound so that the monitor can align; 1010 submultiframes follow,
    // just over a second of line.
    auto frames = idleFrames(8 * 1010 + 64, true);
    // Noise in every submultiframe, as on a false alignment.
    for (std::size_t frame = 64; frame < frames.size() / kFrameBytes; frame += 8)
        frames[frame * kFrameBytes + 9] ^= 0x5A;
    // Exactly one request: it must not be repeated for the failures that follow.
    EXPECT_EQ(push(monitor, frames, false), 1);
}

} // namespace
} // namespace e1
