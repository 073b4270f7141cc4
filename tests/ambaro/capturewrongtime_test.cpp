// SPDX-License-Identifier: Apache-2.0
#include "capturefixture.h"

#include <algorithm>

namespace ambaro::test {
namespace {

// Checks that one chunk stamped ten years ahead or back, given here in seconds, costs the replay
// no call and does not stop it short of the capture's end. Twenty staggered calls surround the
// fault, which must be reported once.
constexpr double kTenYears = 10 * 365.0 * 24 * 3600;

// A capture of twenty calls, one chunk of which is stamped the given
// seconds away from its true time.
class CaptureWrongTime : public CaptureFixture, public ::testing::WithParamInterface<double>
{
};

TEST_P(CaptureWrongTime, NeitherStallsTheBoardNorLosesACall)
{
    e1::CapturePlan plan;
    for (int channel = 1; channel <= 20; ++channel)
        plan.calls.push_back(plannedCall(
            channel, channel % 2 ? calls::Direction::Incoming : calls::Direction::Outgoing,
            0.3 * channel));
    e1::FaultPlan fault;
    fault.kind = e1::FaultPlan::Kind::WrongTime;
    fault.side = e1::Side::Network;
    fault.at = 3;
    fault.seconds = 0.001;
    fault.shift = GetParam();
    plan.faults = {fault};
    const auto file = writeCapture(plan, "trunk.e1cap");
    createWithCaptures({file});
    // The replay's length comes from the end of the written file, with 2 to spare, so that the
    // closing alarm is among the lines.
    const auto lines = replay(secondsInto(plan, written.back().end) + 2);

    for (int channel = 1; channel <= 20; ++channel) {
        EXPECT_EQ(valuesOf(lines, "LS", channel), (std::vector<std::string>{"1", "22", "23"}))
            << "channel " << channel;
        // Calls were added from channel 1 upwards, so channel 1 is at index 0.
        EXPECT_EQ(valuesOf(lines, "ID", channel),
                  std::vector<std::string>{plan.calls[channel - 1].callingNumber})
            << "channel " << channel;
    }
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ER 1 102"), 1);
    // The replay reached the capture's end.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "AL 1 0 16 1");
}

INSTANTIATE_TEST_SUITE_P(Shifts, CaptureWrongTime, ::testing::Values(kTenYears, -kTenYears),
                         [](const auto &info) {
                             // Test names must be unique, so this naming allows one positive and
                             // one negative shift.
                             return info.param > 0 ? std::string("YearsAhead")
                                                   : std::string("YearsBack");
                         });

} // namespace
} // namespace ambaro::test
