// SPDX-License-Identifier: Apache-2.0
#include "e1/signalling/r2variants.h"
#include "e1/writer/registerexchanges.h"
#include "writer/callscripter.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace e1 {
namespace {

// Plays planned calls through a CallScripter and checks what it leaves in the Timeline. A test
// takes the plan from incomingCall, changes the fields it is about, calls play, then reads the
// lanes of the call's channel: Side::Network holds the forward direction, Side::Pbx the backward
// one. Lane times count frames, so limits given in milliseconds are multiplied by 8 before they
// are compared.
constexpr std::int64_t kFramesPerMs = 8;

// These ranges fix the limits in the pacing test. A signal of two steps lasts 2 x 15 to 2 x 20 ms,
// which is 240 to 320 frames.
RegisterStyle fastest()
{
    RegisterStyle style;
    style.stepMinMs = 15;
    style.stepMaxMs = 20;
    style.acknowledgementMinMs = 8;
    style.acknowledgementMaxMs = 12;
    style.firstSignalMinMs = 0;
    style.firstSignalMaxMs = 5;
    return style;
}

CallPlan incomingCall(int channel)
{
    CallPlan call;
    call.channel = channel;
    call.callingNumber = "1155";
    call.dialledNumber = "3374";
    call.at = 0.1;
    return call;
}

// The acknowledgement, the first signal and every signal's length where the
// registers' pace puts them; the offset delays the first signal by samples.
TEST(CallScripter, PacesTheRegistersAsTheStyleSays)
{
    Timeline timeline;
    CallScripter scripter(timeline, 0, 3, kBrazil, fastest());
    const std::vector<int> offsets = {0, 1, 45, 132};
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        // The timeline is shared by the four calls, so each gets a channel of its own, 1 to 4. On
        // one channel, front() would keep returning the first call's step.
        CallPlan call = incomingCall(static_cast<int>(i) + 1);
        call.registerOffsetSamples = offsets[i];
        scripter.play(call);
        SCOPED_TRACE("offset " + std::to_string(offsets[i]));

        const Timeline::Lane &forward = timeline.lane(call.channel, Side::Network);
        const Timeline::Lane &backward = timeline.lane(call.channel, Side::Pbx);
        const std::int64_t seizure = forward.steps.front().frame;
        const std::int64_t acknowledgement = backward.steps.front().frame;
        EXPECT_GE(acknowledgement - seizure, 8 * kFramesPerMs);
        EXPECT_LE(acknowledgement - seizure, 12 * kFramesPerMs);
        // Measured from the acknowledgement, not the seizure. The offset moves both limits: with
        // 132 samples the signal must start 132 to 172 frames later (5 x 8 + 132).
        const std::int64_t firstSignal = forward.clips.front().from - acknowledgement;
        EXPECT_GE(firstSignal, offsets[i]);
        EXPECT_LE(firstSignal, 5 * kFramesPerMs + offsets[i]);

        // Each cycle's forward and backward signal lasts two steps.
        const auto exchanges = registerExchanges(call, kBrazil);
        // Fatal checks, because the loop indexes both lanes by cycle. Clips beyond the register
        // exchanges are accepted.
        ASSERT_GE(forward.clips.size(), exchanges.size());
        ASSERT_GE(backward.clips.size(), exchanges.size());
        for (std::size_t cycle = 0; cycle < exchanges.size(); ++cycle) {
            for (const Timeline::Clip &tone : {forward.clips[cycle], backward.clips[cycle]}) {
                EXPECT_GE(tone.to - tone.from, 30 * kFramesPerMs) << "cycle " << cycle;
                EXPECT_LE(tone.to - tone.from, 40 * kFramesPerMs) << "cycle " << cycle;
            }
        }
    }
}

TEST(CallScripter, ForcesReleaseStraightFromTheAnswer)
{
    Timeline timeline;
    CallScripter scripter(timeline, 0, 3);
    CallPlan call = incomingCall(5);
    call.clears = calls::Party::Called;
    call.forcedReleaseFromAnswer = true;
    const WrittenCall written = scripter.play(call);

    const LineCodes &codes = kBrazil.lineCodes;
    std::vector<std::uint8_t> backward;
    std::int64_t released = 0;
    for (const Timeline::LineStep &step : timeline.lane(call.channel, Side::Pbx).steps) {
        backward.push_back(step.abcd);
        if (step.abcd == codes.forcedRelease)
            released = step.frame;
    }
    // The whole list is compared, so a further line code between the answer and the forced release
    // would fail here.
    EXPECT_EQ(backward, (std::vector<std::uint8_t>{codes.seizureAcknowledged, codes.answer,
                                                   codes.forcedRelease, codes.idle}));
    // play must return the moment of the forced release itself, not that of the idle code after
    // it.
    EXPECT_EQ(written.clear, released * kFrameMicros);
}

// Each pulse a burst of the forced release's code from the answer, back to
// the answer after 120 to 180 ms.
TEST(CallScripter, MetersWithForcedReleaseBursts)
{
    Timeline timeline;
    CallScripter scripter(timeline, 0, 3, kArgentina, {});
    CallPlan call = incomingCall(9);
    call.bSignal = *kArgentina.signalFor(GroupB::FreeCharged);
    call.holdSeconds = 3;
    call.meteringPulses = 2;
    call.forcedReleasePulses = true;
    scripter.play(call);

    const LineCodes &codes = kArgentina.lineCodes;
    const auto &steps = timeline.lane(call.channel, Side::Pbx).steps;
    std::vector<std::uint8_t> backward;
    for (const Timeline::LineStep &step : steps)
        backward.push_back(step.abcd);
    EXPECT_EQ(backward, (std::vector<std::uint8_t>{codes.seizureAcknowledged, codes.answer,
                                                   codes.forcedRelease, codes.answer,
                                                   codes.forcedRelease, codes.answer, codes.idle}));
    // Steps 0 and 1 are the acknowledgement and the answer, so the two pulses start at steps 2 and
    // 4. A burst ends where the next step begins, 960 to 1440 frames later.
    for (const std::size_t burst : {2u, 4u}) {
        // Needed although the list was compared above: EXPECT_EQ lets the test go on, and a short
        // list would be indexed past its end.
        ASSERT_LT(burst + 1, steps.size());
        const std::int64_t length = steps[burst + 1].frame - steps[burst].frame;
        EXPECT_GE(length, 120 * kFramesPerMs) << "burst at step " << burst;
        EXPECT_LE(length, 180 * kFramesPerMs) << "burst at step " << burst;
    }
}

TEST(CallScripter, RefusesANegativeRegisterOffset)
{
    Timeline timeline;
    CallScripter scripter(timeline, 0, 3);
    CallPlan call = incomingCall(1);
    // The nearest value below the permitted range; an offset of 0 is played in the pacing test.
    call.registerOffsetSamples = -1;
    EXPECT_THROW(scripter.play(call), std::invalid_argument);
}

} // namespace
} // namespace e1
