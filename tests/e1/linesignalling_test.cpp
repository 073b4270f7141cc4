// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"

#include "signalling/linesignalling.h"

#include <gtest/gtest.h>
#include <vector>

namespace e1 {
namespace {

using Signal = LineSignalling::Signal;

// The other codes are named by their bits because their meaning depends on the side and on the
// state of the call: 0001 is a seizure from an idle line, but a forced release from the side that
// was called.
constexpr std::uint8_t kIdle = 0b1001;
constexpr std::uint8_t k0001 = 0b0001;
constexpr std::uint8_t k1101 = 0b1101;
constexpr std::uint8_t k0101 = 0b0101;

constexpr Side N = Side::Network;
constexpr Side P = Side::Pbx;

// One change of the line and the meaning it must have at that point. The same side and bits may
// expect another signal later in the sequence.
struct Step
{
    Side side;
    std::uint8_t abcd;
    Signal expected;
};

// A whole exchange from idle. The steps build on each other, so moving or dropping one changes
// what the later ones mean.
struct Sequence
{
    std::string name;
    std::vector<Step> steps;
};

class LineSignallingTest : public ::testing::TestWithParam<Sequence>
{
};

// Runs each sequence through its own fresh line, so no state passes from one case to the next.
TEST_P(LineSignallingTest, GivesEachChangeItsMeaning)
{
    LineSignalling line;
    // Both sides must be seen idle first: without that a 0001 is not taken as a seizure, and every
    // sequence would fail at its first step.
    line.change(N, kIdle);
    line.change(P, kIdle);
    int index = 0;
    for (const Step &step : GetParam().steps) {
        // A mismatch does not stop the loop, so one run shows all the steps that went wrong,
        // numbered from 0.
        EXPECT_EQ(line.change(step.side, step.abcd), step.expected) << "step " << index;
        ++index;
    }
    // Each sequence has to leave the line without a call, also the blocked one, which never had a
    // call.
    EXPECT_FALSE(line.inCall());
}

// 1101 from the called side is an acknowledgement after a seizure, a clear back after the answer,
// and blocking from idle. A second 0101 is a re-answer, because the first is remembered. After a
// forced release before the answer, the called side's idle means nothing, and the forward side's
// idle ends the call with no release to follow. A call cleared before its acknowledgement also
// ends there, since the called side never left idle. In the glare case the later 0001 and its
// return to idle are ignored, and the same side can still acknowledge.
INSTANTIATE_TEST_SUITE_P(Calls, LineSignallingTest,
                         ::testing::Values(Sequence{"IncomingCallerClears",
                                                    {{N, k0001, Signal::Seizure},
                                                     {P, k1101, Signal::SeizureAcknowledged},
                                                     {P, k0101, Signal::Answer},
                                                     {N, kIdle, Signal::ClearForward},
                                                     {P, kIdle, Signal::Released}}},
                                           Sequence{"OutgoingCalledClears",
                                                    {{P, k0001, Signal::Seizure},
                                                     {N, k1101, Signal::SeizureAcknowledged},
                                                     {N, k0101, Signal::Answer},
                                                     {N, k1101, Signal::ClearBack},
                                                     {P, kIdle, Signal::ClearForward},
                                                     {N, kIdle, Signal::Released}}},
                                           Sequence{"DoubleAnswerIsNotAnEnd",
                                                    {{N, k0001, Signal::Seizure},
                                                     {P, k1101, Signal::SeizureAcknowledged},
                                                     {P, k0101, Signal::Answer},
                                                     {P, k1101, Signal::ClearBack},
                                                     {P, k0101, Signal::ReAnswer},
                                                     {N, kIdle, Signal::ClearForward},
                                                     {P, kIdle, Signal::Released}}},
                                           Sequence{"ForcedRelease",
                                                    {{N, k0001, Signal::Seizure},
                                                     {P, k1101, Signal::SeizureAcknowledged},
                                                     {P, k0101, Signal::Answer},
                                                     {P, k1101, Signal::ClearBack},
                                                     {P, k0001, Signal::ForcedRelease},
                                                     {N, kIdle, Signal::ClearForward},
                                                     {P, kIdle, Signal::Released}}},
                                           Sequence{"ForcedReleaseFromAnswer",
                                                    {{N, k0001, Signal::Seizure},
                                                     {P, k1101, Signal::SeizureAcknowledged},
                                                     {P, k0101, Signal::Answer},
                                                     {P, k0001, Signal::ForcedRelease},
                                                     {N, kIdle, Signal::ClearForward},
                                                     {P, kIdle, Signal::Released}}},
                                           Sequence{"AnswerAgainAfterAForcedReleaseFromAnswer",
                                                    {{N, k0001, Signal::Seizure},
                                                     {P, k1101, Signal::SeizureAcknowledged},
                                                     {P, k0101, Signal::Answer},
                                                     {P, k0001, Signal::ForcedRelease},
                                                     {P, k0101, Signal::ReAnswer},
                                                     {P, k0001, Signal::ForcedRelease},
                                                     {P, k0101, Signal::ReAnswer},
                                                     {P, k1101, Signal::ClearBack},
                                                     {N, kIdle, Signal::ClearForward},
                                                     {P, kIdle, Signal::Released}}},
                                           Sequence{"ForcedReleaseBeforeAnswer",
                                                    {{P, k0001, Signal::Seizure},
                                                     {N, k1101, Signal::SeizureAcknowledged},
                                                     {N, k0001, Signal::ForcedRelease},
                                                     {N, kIdle, Signal::None},
                                                     {P, kIdle, Signal::ClearForward}}},
                                           Sequence{"UnansweredClearedBeforeAcknowledgement",
                                                    {{N, k0001, Signal::Seizure},
                                                     {N, kIdle, Signal::ClearForward}}},
                                           Sequence{"BlockedFromIdle",
                                                    {{P, k1101, Signal::Blocked},
                                                     {N, k0001, Signal::None},
                                                     {N, kIdle, Signal::None},
                                                     {P, kIdle, Signal::Unblocked}}},
                                           Sequence{"GlareFirstSeizureWins",
                                                    {{N, k0001, Signal::Seizure},
                                                     {P, k0001, Signal::None},
                                                     {P, kIdle, Signal::None},
                                                     {P, k1101, Signal::SeizureAcknowledged},
                                                     {N, kIdle, Signal::ClearForward},
                                                     {P, kIdle, Signal::Released}}}),
                         byName);

// Once kept, a forced release from the answer is not undone by an answer:
// the backward side is heard again only once the forward side has cleared.
TEST(LineSignalling, AKeptForcedReleaseWaitsForTheClearForward)
{
    LineSignalling line;
    line.change(N, kIdle);
    line.change(P, kIdle);
    // The seizure and its acknowledgement go unchecked here, as the sequences above cover them.
    line.change(N, k0001);
    line.change(P, k1101);
    EXPECT_EQ(line.change(P, k0101), Signal::Answer);
    EXPECT_EQ(line.change(P, k0001), Signal::ForcedRelease);
    // Without this call the next 0101 would be a re-answer, as in the sequence that answers again
    // after a forced release.
    line.keepForcedRelease();
    EXPECT_EQ(line.change(P, k0101), Signal::None);
    // The clear back is ignored as well: once the release is kept, neither code of the called side
    // brings the call back.
    EXPECT_EQ(line.change(P, k1101), Signal::None);
    EXPECT_EQ(line.change(N, kIdle), Signal::ClearForward);
    // Kept again after the clear forward, nothing changes.
    line.keepForcedRelease();
    // The called side's idle is heard again and completes the call, although its earlier codes
    // were ignored.
    EXPECT_EQ(line.change(P, kIdle), Signal::Released);
    EXPECT_FALSE(line.inCall());
}

// A capture may begin in the middle of a call, whose seizure was never seen; its codes must not be
// read as a new call.
TEST(LineSignalling, ACallInProgressAtTheStartIsNotACall)
{
    LineSignalling line;
    // The same 0001 would be a seizure after idle, but no idle has been seen yet.
    EXPECT_EQ(line.change(N, k0001), Signal::None);
    EXPECT_EQ(line.change(P, k0101), Signal::None);
    EXPECT_EQ(line.change(N, kIdle), Signal::None);
    // Both sides are now known to be idle, so the next 0001 counts.
    EXPECT_EQ(line.change(P, kIdle), Signal::None);
    EXPECT_EQ(line.change(P, k0001), Signal::Seizure);
    // The PBX made the first real seizure; the network's 0001 at the start must not have left it
    // as the forward side.
    EXPECT_EQ(line.forward(), P);
}

TEST(LineSignalling, TakesAnotherTrunksTable)
{
    // One operator acknowledges the seizure with 0001 instead.
    LineCodes codes;
    // The other codes keep their defaults, so 0001 now serves as both seizure and acknowledgement,
    // and only the side and the state tell them apart. With the default table the same answer from
    // the PBX has no meaning, as the glare sequence shows.
    codes.seizureAcknowledged = k0001;
    LineSignalling line(codes);
    line.change(N, kIdle);
    line.change(P, kIdle);
    EXPECT_EQ(line.change(N, k0001), Signal::Seizure);
    EXPECT_EQ(line.change(P, k0001), Signal::SeizureAcknowledged);
}

} // namespace
} // namespace e1
