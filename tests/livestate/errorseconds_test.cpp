// SPDX-License-Identifier: Apache-2.0
#include "livestate/errorseconds.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using livestate::ErrorCounts;
using livestate::ErrorSeconds;

// A quarter of an hour's start.
constexpr calls::Time kQuarter = calls::seconds(1'800'000'000 - 1'800'000'000 % 900);

// Runs of seconds: how many, with how many CRC-4 errors, and whether in a
// defect (LOS, AIS, loss of frame).
struct SecondsRun
{
    // Seconds in the run. The runs of a case follow each other without a gap, so {10, ...}, {20,
    // ...} covers seconds 0 to 29.
    int seconds;
    // CRC-4 errors in each second of the run, not in the run as a whole: {10, 1, false} makes ten
    // errors.
    std::int64_t crcErrors;
    bool defect;
};

struct Case
{
    const char *name;
    std::vector<SecondsRun> runs;
    // The expected counts exclude each other in one direction: a second counted as unavailable is
    // left out of errored and severe, while a severe second is also an errored one.
    std::int64_t errored;
    std::int64_t severe;
    std::int64_t unavailable;
};

// Ten severe seconds in a row start unavailable time, counted back to the first of them, and ten
// that are not severe end it. In UnavailableUntilTenGoodSeconds the five good seconds are too few,
// so 12 + 5 + 1 = 18 are unavailable and only the last 15 are available again.
const Case kCases[] = {
    {"OneErroredBlock", {{1, 1, false}, {5, 0, false}}, 1, 0, 0},
    {"ThirtyPercentOfTheBlocks", {{1, ErrorSeconds::kSevereBlocks, false}}, 1, 1, 0},
    {"JustUnderThirtyPercent", {{1, ErrorSeconds::kSevereBlocks - 1, false}}, 1, 0, 0},
    {"NineSecondsOfDefect", {{9, 0, true}, {20, 0, false}}, 9, 9, 0},
    {"TenSecondsOfDefectAreUnavailable", {{10, 0, true}, {20, 0, false}}, 0, 0, 10},
    {"UnavailableUntilTenGoodSeconds",
     {{12, 0, true}, {5, 0, false}, {1, 0, true}, {15, 0, false}},
     0,
     0,
     18},
    {"ErroredSecondsEndingUnavailabilityCount", {{10, 0, true}, {10, 1, false}}, 10, 0, 10},
    {"StillInDoubtAtTheEnd", {{4, 0, true}}, 4, 4, 0},
    {"UnavailableAtTheEnd", {{10, 0, true}, {3, 0, false}}, 0, 0, 13},
};

class G826Seconds : public testing::TestWithParam<Case>
{
};

TEST_P(G826Seconds, AreJudged)
{
    ErrorSeconds seconds(1, 2);
    calls::Time at = kQuarter;
    std::int64_t crc = 0;
    // The time runs on from one run to the next. The longest case lasts 33 seconds, so all of them
    // stay inside the quarter that starts at kQuarter.
    for (const SecondsRun &run : GetParam().runs)
        for (int i = 0; i < run.seconds; ++i, at += calls::kMicrosPerSecond) {
            seconds.second(at, run.crcErrors, 0, run.defect);
            crc += run.crcErrors;
        }
    // Settles the seconds still in doubt: four seconds of defect with nothing after them become
    // errored and severe, not unavailable.
    seconds.finish();
    const std::vector<ErrorCounts> finished = seconds.takeFinished();
    ASSERT_EQ(finished.size(), 1u);
    const ErrorCounts &counts = finished.front();
    EXPECT_EQ(counts.trunk, 1);
    EXPECT_EQ(counts.span, 2);
    EXPECT_EQ(counts.quarter, kQuarter);
    EXPECT_EQ(counts.crcErrors, crc);
    EXPECT_EQ(counts.erroredSeconds, GetParam().errored);
    EXPECT_EQ(counts.severelyErroredSeconds, GetParam().severe);
    EXPECT_EQ(counts.unavailableSeconds, GetParam().unavailable);
    EXPECT_EQ(seconds.totals().unavailableSeconds, GetParam().unavailable);
}

INSTANTIATE_TEST_SUITE_P(Runs, G826Seconds, testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Quarters, AreFinishedOnceNoneOfTheirSecondsIsInDoubt)
{
    ErrorSeconds seconds(1, 1);
    // The last five seconds of a quarter in a defect, then five more after
    // it: unavailable from the first, which only the tenth tells.
    calls::Time at = kQuarter + calls::seconds(900 - 5);
    // These are seconds 895 to 903. The next quarter has begun by the sixth, yet the first is held
    // back, since its last five seconds could still turn out severe or unavailable.
    for (int i = 0; i < 9; ++i, at += calls::kMicrosPerSecond) {
        seconds.second(at, 0, i == 0 ? 2 : 0, true);
        EXPECT_TRUE(seconds.takeFinished().empty()) << i;
    }
    seconds.second(at, 0, 0, true);
    const std::vector<ErrorCounts> first = seconds.takeFinished();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].quarter, kQuarter);
    EXPECT_EQ(first[0].unavailableSeconds, 5);
    // Slips are counted even though their second is unavailable.
    EXPECT_EQ(first[0].slips, 2);
    EXPECT_EQ(first[0].severelyErroredSeconds, 0);
    EXPECT_TRUE(seconds.takeFinished().empty());
    EXPECT_TRUE(seconds.unavailable());

    seconds.finish();
    const std::vector<ErrorCounts> second = seconds.takeFinished();
    ASSERT_EQ(second.size(), 1u);
    // The local kQuarter is a point in time, while livestate::kQuarter is the length of a quarter.
    // The second quarter holds seconds 900 to 904, the other five of the ten.
    EXPECT_EQ(second[0].quarter, kQuarter + livestate::kQuarter);
    EXPECT_EQ(second[0].unavailableSeconds, 5);
}

TEST(Quarters, StartOnTheQuarterHour)
{
    EXPECT_EQ(livestate::quarterOf(kQuarter + calls::seconds(899)), kQuarter);
    EXPECT_EQ(livestate::quarterOf(kQuarter + calls::seconds(900)), kQuarter + livestate::kQuarter);
    // Times before the epoch round down too. Plain integer division would round -1 towards zero
    // and give 0.
    EXPECT_EQ(livestate::quarterOf(-1), -livestate::kQuarter);
}

} // namespace
