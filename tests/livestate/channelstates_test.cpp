// SPDX-License-Identifier: Apache-2.0
#include "livestate/trunk.h"

#include "casenames.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using livestate::ChannelState;
using State = ChannelState;

// Line signals' ABCD bits (C and D at 0 1).
constexpr int kIdle = 0b1001;
// The same bits as kForcedRelease. Which of the two is meant depends on the state: on a free
// channel they begin a call, on one that is clearing they change nothing.
constexpr int kSeize = 0b0001;
// One pattern with three outcomes in the paths below: after a seizure it leaves the channel
// Seized, while Talking it begins the clearing, and on a free channel it blocks it.
constexpr int kAckOrClearBack = 0b1101;
constexpr int kAnswer = 0b0101;
constexpr int kForcedRelease = 0b0001;

// The side that seizes gives the call its direction: the network makes it Incoming, the PBX
// Outgoing.
constexpr int kNetwork = 0;
constexpr int kPbx = 1;
// Has to stay below 30, since the test also looks at kChannel + 1 as the neighbour that heard
// nothing.
constexpr int kChannel = 7;

// One event given to the trunk and what the channel must show right after it.
struct Step
{
    enum class What { Line, Digit, Status, Alarm } what;
    // Left at 0 for a status, which has no side.
    int side;  // or the span, for an alarm
    int value; // ABCD, digit, status, alarm code (negative: off)
    State after;
    // Alarms alone set this in the paths, and the steps that expect true have to say so.
    bool signallingLost = false;
};

using What = Step::What;

// A sequence of steps and what the channel still holds once they are over.
struct CallPath
{
    const char *name;
    std::vector<Step> steps;
    // Empty when the steps make no call, as in Blocked; the test then expects no ended call
    // either.
    std::optional<calls::Direction> direction;
    // Only the digits from the side that seized. In AnsweredIncoming the network sends 4 and 0 and
    // the PBX 1, which leaves \"40\".
    std::string digits;
    bool answered;
};

// Every path ends with the channel Free. Clearing by line signals takes both sides: the first idle
// gives Clearing and the second Free, and in ForcedRelease the network's idle alone is not enough.
// In the loss of frame, alarm 128 on span 2 and alarm 64 on span 1 overlap, so the signalling
// counts as lost until the later of the two ends, and the call goes on. Alarm 16 instead frees the
// channel at once.
const CallPath kPaths[] = {
    {"AnsweredIncoming",
     {{What::Line, kNetwork, kSeize, State::Seized},
      {What::Line, kPbx, kAckOrClearBack, State::Seized},
      {What::Digit, kNetwork, '4', State::Dialling},
      {What::Digit, kPbx, '1', State::Dialling},
      {What::Digit, kNetwork, '0', State::Dialling},
      {What::Status, 0, 1, State::Ringing},
      {What::Line, kPbx, kAnswer, State::Talking},
      {What::Status, 0, 22, State::Talking},
      {What::Line, kNetwork, kIdle, State::Clearing},
      {What::Line, kPbx, kIdle, State::Free}},
     calls::Direction::Incoming,
     "40",
     true},
    {"BusyOutgoing",
     {{What::Line, kPbx, kSeize, State::Seized},
      {What::Line, kNetwork, kAckOrClearBack, State::Seized},
      {What::Digit, kPbx, '2', State::Dialling},
      {What::Status, 0, 2, State::Ringing},
      {What::Line, kPbx, kIdle, State::Clearing},
      {What::Line, kNetwork, kIdle, State::Free}},
     calls::Direction::Outgoing,
     "2",
     false},
    {"AbandonedWhileDialling",
     {{What::Line, kNetwork, kSeize, State::Seized},
      {What::Line, kPbx, kAckOrClearBack, State::Seized},
      {What::Digit, kNetwork, '8', State::Dialling},
      {What::Line, kNetwork, kIdle, State::Clearing},
      {What::Line, kPbx, kIdle, State::Free}},
     calls::Direction::Incoming,
     "8",
     false},
    {"Blocked",
     {{What::Line, kPbx, kAckOrClearBack, State::Blocked}, {What::Line, kPbx, kIdle, State::Free}},
     std::nullopt,
     "",
     false},
    {"ForcedRelease",
     {{What::Line, kNetwork, kSeize, State::Seized},
      {What::Line, kPbx, kAckOrClearBack, State::Seized},
      {What::Digit, kNetwork, '5', State::Dialling},
      {What::Status, 0, 1, State::Ringing},
      {What::Line, kPbx, kAnswer, State::Talking},
      {What::Line, kPbx, kAckOrClearBack, State::Clearing},
      {What::Line, kPbx, kForcedRelease, State::Clearing},
      {What::Line, kNetwork, kIdle, State::Clearing},
      {What::Line, kPbx, kIdle, State::Free}},
     calls::Direction::Incoming,
     "5",
     true},
    {"CalledHangsUpAndAnswersAgain",
     {{What::Line, kNetwork, kSeize, State::Seized},
      {What::Status, 0, 1, State::Ringing},
      {What::Line, kPbx, kAnswer, State::Talking},
      {What::Status, 0, 20, State::Clearing},
      {What::Status, 0, 21, State::Talking},
      {What::Status, 0, 23, State::Free}},
     calls::Direction::Incoming,
     "",
     true},
    {"LossOfFrameInTheMiddleOfACall",
     {{What::Line, kNetwork, kSeize, State::Seized},
      {What::Line, kPbx, kAnswer, State::Talking},
      {What::Alarm, 2, 128, State::Talking, true},
      {What::Alarm, 1, 64, State::Talking, true},
      {What::Alarm, 2, -128, State::Talking, true},
      {What::Alarm, 1, -64, State::Talking, false},
      {What::Line, kNetwork, kIdle, State::Clearing},
      {What::Line, kPbx, kIdle, State::Free}},
     calls::Direction::Incoming,
     "",
     true},
    // The board ends its calls; what comes after the signal is a new call.
    {"LossOfSignalInTheMiddleOfACall",
     {{What::Line, kNetwork, kSeize, State::Seized},
      {What::Line, kPbx, kAnswer, State::Talking},
      {What::Alarm, 1, 16, State::Free, true},
      {What::Alarm, 1, -16, State::Free, false}},
     calls::Direction::Incoming,
     "",
     true},
};

class ChannelStates : public testing::TestWithParam<CallPath>
{
};

// Plays the steps on a new trunk, checking state and signalling after each one, then what remains
// of the call and the trunk's counters.
TEST_P(ChannelStates, FollowTheCall)
{
    livestate::Trunk trunk(1, "Placa 1");
    calls::Time at = calls::seconds(1'800'000'000);
    const auto versionBefore = trunk.channel(kChannel).version;
    for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
        const Step &step = GetParam().steps[i];
        // Moves the clock before each step, so no two events share a time.
        at += calls::milliseconds(300);
        switch (step.what) {
        case What::Line:
            trunk.lineSignal(at, step.side, kChannel, step.value);
            break;
        case What::Digit:
            trunk.digit(at, step.side, kChannel, static_cast<char>(step.value));
            break;
        case What::Status:
            trunk.loggerStatus(at, kChannel, step.value);
            break;
        case What::Alarm:
            // The sign is only the table's way of saying on or off: -128 on span 2 becomes alarm
            // 128 with false.
            trunk.alarm(at, step.side, step.value < 0 ? -step.value : step.value, step.value > 0);
            break;
        }
        const livestate::Channel &channel = trunk.channel(kChannel);
        EXPECT_EQ(channel.state, step.after) << "after step " << i;
        EXPECT_EQ(channel.signallingLost, step.signallingLost) << "after step " << i;
    }
    // The channel is Free by now, yet direction, digits and the time of the answer are still those
    // of the call just ended.
    const livestate::Channel &channel = trunk.channel(kChannel);
    EXPECT_EQ(channel.direction, GetParam().direction);
    EXPECT_EQ(channel.digits, GetParam().digits);
    EXPECT_EQ(channel.answered.has_value(), GetParam().answered);
    EXPECT_GT(channel.version, versionBefore);
    // The other channels heard nothing.
    EXPECT_EQ(trunk.channel(kChannel + 1).state, State::Free);
    EXPECT_TRUE(trunk.channel(kChannel + 1).events.empty());
    const bool aCall = GetParam().direction.has_value();
    // A path makes one call at most, and it counts as ended whether or not it was answered.
    EXPECT_EQ(trunk.callsEnded(), aCall ? 1 : 0);
    EXPECT_EQ(trunk.callsAnswered(), GetParam().answered ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, ChannelStates, testing::ValuesIn(kPaths),
                         [](const auto &info) { return std::string(info.param.name); });

// A channel that has become free still shows its last call. The next seizure is what clears it,
// not the end of the call.
TEST(Channel, KeepsItsCallsEventsUntilTheNextCallBegins)
{
    livestate::Trunk trunk(1, "Placa 1");
    const calls::Time at = calls::seconds(1'800'000'000);
    trunk.lineSignal(at, kNetwork, 3, kSeize);
    trunk.digit(at + 1, kNetwork, 3, '9');
    trunk.callerId(at + 2, kNetwork, 3, "81999990000");
    trunk.lineSignal(at + 3, kNetwork, 3, kIdle);
    trunk.lineSignal(at + 4, kPbx, 3, kIdle);
    // Held by reference, so the checks after the second seizure see the channel as it is then.
    const livestate::Channel &channel = trunk.channel(3);
    EXPECT_EQ(channel.state, State::Free);
    // The seizure, the digit, the caller's number and the two idle signals, which puts the number
    // at index 2.
    ASSERT_EQ(channel.events.size(), 5u);
    EXPECT_EQ(channel.events[2].kind, livestate::ChannelEvent::Kind::CallerId);
    EXPECT_EQ(channel.events[2].text, "81999990000");
    EXPECT_EQ(channel.callingNumber, "81999990000");

    trunk.lineSignal(at + 10, kPbx, 3, kSeize);
    // The five old events are gone and the new seizure is the only one.
    EXPECT_EQ(channel.events.size(), 1u);
    EXPECT_EQ(channel.direction, calls::Direction::Outgoing);
    EXPECT_TRUE(channel.callingNumber.empty());
}

// The seizure and 1000 digits make 1001 events, more than are kept. The seizure must survive at
// the front and the last digit, at + 1000, at the back, so what is dropped comes from between
// them.
TEST(Channel, KeepsTheFirstAndNewestEventsOfALongCall)
{
    livestate::Trunk trunk(1, "Placa 1");
    const calls::Time at = calls::seconds(1'800'000'000);
    trunk.lineSignal(at, kNetwork, 1, kSeize);
    for (int i = 0; i < 1000; ++i)
        trunk.digit(at + i + 1, kNetwork, 1, '1');
    const livestate::Channel &channel = trunk.channel(1);
    EXPECT_EQ(channel.events.size(), livestate::Channel::kMostEvents);
    EXPECT_EQ(channel.events.front().kind, livestate::ChannelEvent::Kind::LineSignal);
    EXPECT_EQ(channel.events.back().time, at + 1000);
}

// Both numbers come from the identification alone, as no digit or caller number was sent. Channel
// 30 is also the highest a trunk has.
TEST(Channel, IdentifiedCallTakesItsDirectionAndNumbers)
{
    livestate::Trunk trunk(2, "Placa 2");
    const calls::Time at = calls::seconds(1'800'000'000);
    trunk.lineSignal(at, kNetwork, 30, kSeize);
    trunk.callIdentified(at + 5, 30, calls::Direction::Incoming, "1130302001", "4002");
    const livestate::Channel &channel = trunk.channel(30);
    EXPECT_EQ(channel.callingNumber, "1130302001");
    EXPECT_EQ(channel.dialledNumber, "4002");
}

// Channels run from 1 to 30, sides are 0 and 1, and spans are 1 and 2. Each call here breaks one
// of these ranges, and the unchanged version shows that none of them left a trace.
TEST(Channel, WhatNamesNoChannelOrSideIsIgnored)
{
    livestate::Trunk trunk(1, "Placa 1");
    const calls::Time at = calls::seconds(1'800'000'000);
    const auto version = trunk.version();
    trunk.lineSignal(at, kNetwork, 0, kSeize);
    trunk.lineSignal(at, kNetwork, 31, kSeize);
    trunk.lineSignal(at, 2, 1, kSeize);
    trunk.digit(at, -1, 1, '1');
    trunk.loggerStatus(at, 99, 1);
    trunk.alarm(at, 3, 16, true);
    trunk.crcErrors(at, 0, 5);
    EXPECT_EQ(trunk.version(), version);
}

} // namespace
