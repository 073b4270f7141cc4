// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "decodedcapture.h"

#include "e1/writer/capturewriter.h"

#include <fstream>
#include <gtest/gtest.h>
#include <random>

namespace e1::test {
namespace {

// Overwrites bytes at random places of a file, as a failing disk would.
void damage(const std::filesystem::path &file, int places, std::uint32_t seed)
{
    // Opened for reading and writing so that the file isn't emptied. The stream closes on return,
    // which puts all the damage on disk before the file is decoded.
    std::fstream io(file, std::ios::in | std::ios::out | std::ios::binary);
    const auto size = static_cast<long long>(std::filesystem::file_size(file));
    std::mt19937 random(seed);
    // The first 23 bytes are never touched. The last byte can be a start, so a run of 40 there
    // goes 39 bytes past the old end and makes the file longer.
    std::uniform_int_distribution<long long> where(23, size - 1);
    std::uniform_int_distribution<int> length(1, 40);
    std::uniform_int_distribution<int> value(0, 255);
    for (int i = 0; i < places; ++i) {
        io.seekp(where(random));
        // Runs may overlap, and a random value may equal the old one, so places is an upper limit
        // on the separate damages.
        for (int n = length(random); n > 0; --n)
            io.put(static_cast<char>(value(random)));
    }
}

struct Damage
{
    std::string name;
    int places;
    std::uint32_t seed;
    // Few places fall inside frames only: noise in the audio, not a problem
    // of the file.
    bool headersHit;
};

// Adds nothing to the base; it exists to tie the Damage parameter to the tests.
class DamagedCaptureTest : public ::testing::TestWithParam<Damage>
{
};

TEST_P(DamagedCaptureTest, IsDecodedToTheEndWithEachDamageReported)
{
    CallPlan call;
    call.channel = 4;
    call.at = 0.1;
    call.callingNumber = "4433";
    call.dialledNumber = "21";
    call.ringSeconds = 0.2;
    call.holdSeconds = 0.5;
    CapturePlan plan;
    plan.calls = {call};
    ScratchFolder folder;
    const auto file = folder / "capture.e1cap";
    writeCapture(plan, file);
    damage(file, GetParam().places, GetParam().seed);

    const auto decoded = decodeFile(file);
    // Works both ways: damaged headers must be reported, and noise inside frames must not be.
    EXPECT_EQ(decoded.problems.empty(), !GetParam().headersHit);
    // The limit grows with the damage: 5 places allow 11 problems and 300 allow 601. A decoder
    // that reported the same place again and again would exceed it.
    EXPECT_LE(decoded.problems.size(), static_cast<std::size_t>(2 * GetParam().places + 1));
    for (const std::string &problem : decoded.problems)
        EXPECT_NE(problem.find(file.string() + ": "), std::string::npos) << problem;
    // Just one call was written, but noise may change the signalling that is decoded, so a few
    // records are accepted.
    EXPECT_LE(decoded.calls.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedCaptureTest,
                         ::testing::Values(Damage{"AFewPlacesInFrames", 5, 1, false},
                                           Damage{"ManyPlaces", 300, 2, true},
                                           Damage{"EverywhereAtRandom", 3000, 3, true}),
                         byName);

} // namespace
} // namespace e1::test
