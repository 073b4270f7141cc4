// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"

#include "framing/slipdetector.h"

#include <gtest/gtest.h>
#include <random>

namespace e1 {
namespace {

// Drives SlipDetector with chunks stamped by a simulated host clock, to check that it tells lost
// frames from jitter and drift. The helper run() gathers each non-zero answer of push(): the quiet
// cases expect none, the drop case a single one near the number dropped. The last test pushes by
// hand to check restart().
constexpr CaptureTime kStart = 1'796'549'400'000'000;

// Chunks of 8 frames a millisecond, stamped late by up to jitterMicros, on a
// host clock that runs fast by ppm. Returns every slip reported.
std::vector<int> run(SlipDetector &slips, int milliseconds, CaptureTime jitterMicros, double ppm,
                     int dropAtMs = -1, int dropFrames = 0)
{
    // A fixed seed gives the same jitter on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_int_distribution<CaptureTime> jitter(0, jitterMicros);
    std::vector<int> reported;
    int toDrop = 0;
    for (int ms = 0; ms < milliseconds; ++ms) {
        if (ms == dropAtMs)
            toDrop = dropFrames;
        // A loss may span chunks: 64 frames empty the eight from dropAtMs on.
        const int dropped = std::min(8, toDrop);
        toDrop -= dropped;
        const CaptureTime stamp =
            kStart + static_cast<CaptureTime>((ms + 1) * 1000 * (1 + ppm * 1e-6)) + jitter(random);
        if (dropped == 8)
            continue;
        if (const int missing = slips.push(stamp, 8 - dropped))
            reported.push_back(missing);
    }
    return reported;
}

struct Clock
{
    std::string name;
    CaptureTime jitterMicros;
    double ppm;
};

class SlipDetectorQuietTest : public ::testing::TestWithParam<Clock>
{
};

TEST_P(SlipDetectorQuietTest, ReportsNoSlipWhenNoFrameIsMissing)
{
    SlipDetector slips;
    // In 60 s, 150 ppm adds up to 9 ms, or 72 frames, which must not pass for a slip.
    EXPECT_TRUE(run(slips, 60'000, GetParam().jitterMicros, GetParam().ppm).empty());
}

INSTANTIATE_TEST_SUITE_P(Clocks, SlipDetectorQuietTest,
                         ::testing::Values(Clock{"Steady", 0, 0}, Clock{"UsbJitter", 2500, 0},
                                           Clock{"HostFast", 800, 150},
                                           Clock{"HostSlow", 800, -150}),
                         byName);

TEST(SlipDetector, ReportsMissingFramesOnceAgainstJitter)
{
    SlipDetector slips;
    const auto reported = run(slips, 5000, 800, 0, 2000, 64);
    ASSERT_EQ(reported.size(), 1u);
    // Jitter of 800 µs is worth 6.4 frames, hence a tolerance of one chunk.
    EXPECT_NEAR(reported[0], 64, 8);
}

TEST(SlipDetector, StartsAgainAfterKnownLoss)
{
    SlipDetector slips;
    EXPECT_EQ(slips.push(kStart + 1000, 8), 0);
    slips.restart();
    // The 49 ms since the last stamp would hold 392 frames, yet only 8 arrive; after restart()
    // that gap must not count.
    EXPECT_EQ(slips.push(kStart + 50'000, 8), 0);
    EXPECT_EQ(slips.push(kStart + 51'000, 8), 0);
    EXPECT_EQ(slips.push(kStart + 52'000, 8), 0);
}

} // namespace
} // namespace e1
