// SPDX-License-Identifier: Apache-2.0
#include "trafficstats/erlang.h"

#include "casenames.h"

#include <gtest/gtest.h>

namespace {

// Checks the Erlang B blocking formula and its inverse, the number of channels for a given
// blocking, against known values. The table rows are test parameters: each body hands a row's load
// to the function and compares what comes back, blocking within 1e-6 and channel counts exactly.
struct Blocking
{
    const char *name;
    double erlangs;
    int channels;
    double blocking;
};

// googletest finds this by argument-dependent lookup, so it must stay in the type's own namespace.
void PrintTo(const Blocking &c, std::ostream *out)
{
    *out << c.name;
}

class ErlangB : public ::testing::TestWithParam<Blocking>
{
};

// Values of the formula worked out by hand from its recurrence, and the
// tables' 20.337 Erl that 30 channels carry at 1 %.
TEST_P(ErlangB, GivesTheShareOfCallsBlocked)
{
    const Blocking &b = GetParam();
    EXPECT_NEAR(traffic::erlangB(b.erlangs, b.channels), b.blocking, 1e-6);
}

// Two erlangs block 2/3 on one channel, so (2 × 2/3) / (2 + 2 × 2/3) = 0.4 on two.
INSTANTIATE_TEST_SUITE_P(
    Table, ErlangB,
    ::testing::Values(Blocking{"one erlang one channel", 1, 1, 0.5},
                      Blocking{"two erlangs two channels", 2, 2, 0.4},
                      Blocking{"ten on ten", 10, 10, 0.2145823},
                      Blocking{"a trunk at one percent", 20.337, 30, 0.0099986},
                      Blocking{"a trunk at 21.3", 21.3, 30, 0.0154798},
                      Blocking{"a trunk at 25", 25, 30, 0.0526032},
                      Blocking{"no traffic", 0, 30, 0}, Blocking{"no channels", 3, 0, 1}),
    byName);

struct Sizing
{
    const char *name;
    double erlangs;
    int forOnePercent;
    int forOneInAThousand;
};

void PrintTo(const Sizing &c, std::ostream *out)
{
    *out << c.name;
}

class Channels : public ::testing::TestWithParam<Sizing>
{
};

TEST_P(Channels, AreTheFewestThatBlockNoMoreThanTheShare)
{
    const Sizing &s = GetParam();
    EXPECT_EQ(traffic::channelsFor(s.erlangs, 0.01), s.forOnePercent);
    EXPECT_EQ(traffic::channelsFor(s.erlangs, 0.001), s.forOneInAThousand);
}

// One erlang blocks 0.0154 on four channels, 0.0031 on five and 0.0005 on six, hence 5 and 6.
INSTANTIATE_TEST_SUITE_P(
    Table, Channels,
    ::testing::Values(Sizing{"one erlang", 1, 5, 6}, Sizing{"two erlangs", 2, 7, 8},
                      Sizing{"half an erlang", 0.5, 4, 5}, Sizing{"twenty erlangs", 20, 30, 35},
                      Sizing{"twenty one point three", 21.3, 32, 37}, Sizing{"none", 0, 0, 0}),
    byName);

// An enormous load yields the limit itself, not an error.
TEST(Channels, StopAtTheMostThereCanBe)
{
    EXPECT_EQ(traffic::channelsFor(1e9, 0.001), traffic::kMostChannels);
}

} // namespace
