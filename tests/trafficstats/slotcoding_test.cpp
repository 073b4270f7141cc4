// SPDX-License-Identifier: Apache-2.0
#include "trafficstats/slotcoding.h"

#include "calls.h"
#include "casenames.h"

#include <gtest/gtest.h>

namespace {

using testcalls::call;

// Checks that a quarter hour's counters and its second-by-second profile survive being coded as
// bytes and decoded, and that damaged bytes are refused whole. This sample supplies both from four
// calls; it settles the peaks before returning, so the slot's peak is there to be compared. Tables
// of broken byte strings then go to each decoder, which must return nothing for them.
traffic::TrunkTraffic sample()
{
    traffic::TrunkTraffic trunk;
    trunk.add(call("2026-03-02T10:00:00Z", 132, 1, 10, 120));
    trunk.add(call("2026-03-02T10:01:00Z", 8, 2));
    trunk.add(call("2026-03-02T10:02:00Z", 9, 1, 3, 2, 8));
    trunk.add(call("2026-03-02T10:03:00Z", 4, 22));
    trunk.settlePeaks();
    return trunk;
}

TEST(SlotCoding, GivesBackTheCountersAndTheProfile)
{
    const traffic::TrunkTraffic trunk = sample();
    // All four calls lie within 10:00 to 10:15, so the first entry is the only one.
    const traffic::SlotTraffic &slot = trunk.quarterHours.begin()->second;
    // The peak is not among the coded counters and has to be handed to the decoder separately.
    const auto counters = traffic::decodeCounters(traffic::encodeCounters(slot), slot.peak);
    ASSERT_TRUE(counters);
    EXPECT_EQ(*counters, slot);
    const traffic::SlotProfile &profile = trunk.profiles.begin()->second;
    const std::string bytes = traffic::encodeProfile(profile);
    // The number of calls held changes seven times, which leaves eight runs to store instead of a
    // value for each second.
    EXPECT_LT(bytes.size(), 40u) << "a few runs";
    EXPECT_EQ(traffic::decodeProfile(bytes), profile);
}

// An empty quarter hour must decode to an equal empty one, not be taken for damage.
TEST(SlotCoding, OfNothingIsShort)
{
    EXPECT_EQ(traffic::encodeCounters({}), "");
    EXPECT_EQ(traffic::decodeCounters("", 0), traffic::SlotTraffic());
    EXPECT_EQ(traffic::encodeProfile({}).size(), 3u);
    EXPECT_EQ(traffic::decodeProfile(traffic::encodeProfile({})), traffic::SlotProfile());
}

struct Damage
{
    const char *name;
    std::string bytes;
};

void PrintTo(const Damage &c, std::ostream *out)
{
    *out << c.name;
}

class DamagedCounters : public ::testing::TestWithParam<Damage>
{
};

TEST_P(DamagedCounters, AreRefused)
{
    EXPECT_FALSE(traffic::decodeCounters(GetParam().bytes, 0));
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedCounters,
                         ::testing::Values(Damage{"a place without its value", "\x01"},
                                           Damage{"a place beyond the counters", "\x7f\x01"},
                                           Damage{"places out of order", "\x02\x01\x01\x01"},
                                           Damage{"a number without its end", "\x01\x80"},
                                           Damage{"a value beyond 64 bits",
                                                  "\x01\xff\xff\xff\xff\xff\xff\xff\xff\xff\x7f"}),
                         byName);

class DamagedProfiles : public ::testing::TestWithParam<Damage>
{
};

TEST_P(DamagedProfiles, AreRefused)
{
    EXPECT_FALSE(traffic::decodeProfile(GetParam().bytes));
}

// The row with an explicit length begins with a zero byte, at which a plain C string would end.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedProfiles,
    ::testing::Values(Damage{"no seconds", ""}, Damage{"too few seconds", "\x0a\x01"},
                      Damage{"too many seconds", "\x85\x07\x01"},
                      Damage{"a run of none", std::string("\x00\x01\x84\x07\x00", 5)},
                      Damage{"a count beyond the most", "\x84\x07\x80\x80\x04"}),
    byName);

} // namespace
