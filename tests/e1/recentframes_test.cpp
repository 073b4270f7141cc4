// SPDX-License-Identifier: Apache-2.0
#include "calls/recentframes.h"

#include <gtest/gtest.h>
#include <vector>

namespace e1 {
namespace {

constexpr CaptureTime kStart = 1'000'000;
constexpr int kChannel = 17;

// Frames whose every timeslot holds the frame's number, from first on.
std::vector<std::uint8_t> numberedFrames(int first, int count)
{
    std::vector<std::uint8_t> frames(static_cast<std::size_t>(count) * kFrameBytes);
    for (int i = 0; i < count; ++i)
        std::fill_n(frames.begin() + i * kFrameBytes, kFrameBytes,
                    static_cast<std::uint8_t>(first + i));
    return frames;
}

// Adds frames 0, 1, 2, … in runs of the lengths given, each at its time.
RecentFrames framesInRuns(const std::vector<int> &runs)
{
    RecentFrames recent;
    int next = 0;
    for (const int run : runs) {
        const auto frames = numberedFrames(next, run);
        recent.add(frames.data(), run, kStart + next * kFrameMicros);
        next += run;
    }
    return recent;
}

struct Replayed
{
    std::vector<std::uint8_t> samples;
    std::vector<CaptureTime> times; // of each sample, as the runs tell
};

Replayed replayed(const RecentFrames &recent, CaptureTime since)
{
    Replayed out;
    recent.replay(
        kChannel, since,
        [&](const std::uint8_t *samples, std::ptrdiff_t stride, int count, CaptureTime firstTime) {
            for (int i = 0; i < count; ++i) {
                out.samples.push_back(samples[i * stride]);
                out.times.push_back(firstTime + i * kFrameMicros);
            }
        });
    return out;
}

TEST(RecentFrames, ReplaysAChannelFromAFrameOn)
{
    const RecentFrames recent = framesInRuns({8, 12, 3, 9});
    const Replayed from = replayed(recent, kStart + 10 * kFrameMicros);
    ASSERT_EQ(from.samples.size(), 22u);
    for (std::size_t i = 0; i < from.samples.size(); ++i) {
        EXPECT_EQ(from.samples[i], 10 + i);
        EXPECT_EQ(from.times[i], kStart + static_cast<CaptureTime>(10 + i) * kFrameMicros);
    }
    // A time between two frames starts with the later.
    EXPECT_EQ(replayed(recent, kStart + 10 * kFrameMicros + 1).samples.front(), 11);
    EXPECT_TRUE(replayed(recent, kStart + 32 * kFrameMicros).samples.empty());
}

// Past its capacity it keeps the last frames, in order across the ring's
// end, however the runs fell.
TEST(RecentFrames, KeepsTheLastFramesOnly)
{
    for (const std::vector<int> &runs :
         {std::vector<int>{300, 300, 7}, std::vector<int>{RecentFrames::kFrames + 100}}) {
        const RecentFrames recent = framesInRuns(runs);
        int total = 0;
        for (const int run : runs)
            total += run;
        const Replayed all = replayed(recent, kStart);
        ASSERT_EQ(all.samples.size(), static_cast<std::size_t>(RecentFrames::kFrames));
        const int oldest = total - RecentFrames::kFrames;
        for (std::size_t i = 0; i < all.samples.size(); ++i) {
            EXPECT_EQ(all.samples[i], static_cast<std::uint8_t>(oldest + static_cast<int>(i)));
            EXPECT_EQ(all.times[i],
                      kStart +
                          static_cast<CaptureTime>(oldest + static_cast<int>(i)) * kFrameMicros);
        }
    }
}

TEST(RecentFrames, ReplaysNothingBeforeTheFirstFrame)
{
    EXPECT_TRUE(replayed(RecentFrames{}, 0).samples.empty());
}

} // namespace
} // namespace e1
