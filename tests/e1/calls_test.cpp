// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "decodedcapture.h"

#include "e1/writer/capturewriter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace e1::test {
namespace {

// Recognising a line state takes 20 ms; its time is the state's start,
// within a multiframe and the USB timestamp jitter.
constexpr CaptureTime kLineTolerance = 4'000;

// One call to play and the name of its test. What to expect is worked out from the plan itself in
// the test.
struct CallCase
{
    std::string name;
    CallPlan call;
};

// The call most tests start from. What it doesn't set keeps CallPlan's defaults, and some tests
// count on these: an incoming call, category 1, answered.
CallPlan baseCall()
{
    CallPlan call;
    call.channel = 7;
    call.at = 0.1;
    call.callingNumber = "987654";
    call.dialledNumber = "4002";
    call.ringSeconds = 0.3;
    call.holdSeconds = 1.2;
    return call;
}

// `change` gets a fresh copy of the base call, so no case affects another, and each shows only
// what sets it apart.
CallCase variant(std::string name, auto change)
{
    CallPlan call = baseCall();
    change(call);
    return {std::move(name), call};
}

class DecodedCallTest : public ::testing::TestWithParam<CallCase>
{
};

// Plays one call into a capture and decodes it. The numbers and signals are compared with the
// plan, the times with what the writer says it put on the line, as that is where the signals
// really fall.
TEST_P(DecodedCallTest, MatchesTheCallAsPlayed)
{
    const CallPlan &call = GetParam().call;
    CapturePlan plan;
    plan.calls = {call};
    ScratchFolder folder;
    const auto capture = writeAndDecode(plan, folder);
    const WrittenCall &written = capture.written[0];

    ASSERT_EQ(capture.decoded.calls.size(), 1u);
    const calls::CallRecord &record = capture.decoded.calls[0];
    EXPECT_EQ(record.channel, call.channel);
    EXPECT_EQ(record.direction, call.direction);
    // Congestion ends the dialogue before the category is asked for, so the record has none.
    EXPECT_EQ(record.category, call.congestion ? std::nullopt : std::optional(call.category));
    // A-4 on the first digit leaves no time for the rest.
    EXPECT_EQ(record.callingNumber,
              call.callingNumberRestricted || call.congestion ? "" : call.callingNumber);
    EXPECT_EQ(record.callingNumberRestricted, call.callingNumberRestricted);
    // With congestion only the first digit was sent: of "4002" the record has "4".
    EXPECT_EQ(record.dialledNumber,
              call.congestion ? call.dialledNumber.substr(0, 1) : call.dialledNumber);
    // No B signal comes in a congested call; the record then holds 4, the number of the A signal
    // that ended it.
    EXPECT_EQ(record.bSignal, call.congestion ? 4 : call.bSignal);
    EXPECT_NEAR(record.seizure, written.seizure, kLineTolerance);
    ASSERT_TRUE(record.end);
    EXPECT_NEAR(*record.end, written.end, kLineTolerance);
    ASSERT_TRUE(record.clear);
    EXPECT_NEAR(*record.clear, written.clear, kLineTolerance);
    // Compared first, because the block below is skipped when either answer is absent and would
    // let a missed one pass.
    EXPECT_EQ(record.answer.has_value(), written.answer.has_value());
    if (record.answer && written.answer) {
        EXPECT_NEAR(*record.answer, *written.answer, kLineTolerance);
        // Who cleared is checked for answered calls only.
        EXPECT_EQ(record.clearedBy, call.clears);
    }
    EXPECT_TRUE(eventsOf(capture.decoded.events, EventKind::Error).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Calls, DecodedCallTest,
    ::testing::Values(
        variant("IncomingAnsweredCallerClears", [](CallPlan &) {}),
        variant("OutgoingOnTheLastChannel",
                [](CallPlan &c) {
                    // The highest channel, in the direction opposite to the base call's, with ten
                    // digits in both numbers.
                    c.direction = calls::Direction::Outgoing;
                    c.channel = 30;
                    c.dialledNumber = "2125550000";
                    c.callingNumber = "1130302001";
                }),
        variant("CalledPartyClears", [](CallPlan &c) { c.clears = calls::Party::Called; }),
        variant("CallingNumberAfterTheDialledOne",
                [](CallPlan &c) { c.callingNumberFirst = false; }),
        variant("RestrictedCallingNumber", [](CallPlan &c) { c.callingNumberRestricted = true; }),
        variant("NoCallingNumber", [](CallPlan &c) { c.callingNumber.clear(); }),
        variant("DiallingEndsByTimeoutAndPulsedA3", [](CallPlan &c) { c.pulsedEnd = true; }),
        variant("DoubleAnswer",
                [](CallPlan &c) {
                    c.doubleAnswer = true;
                    // Longer than the base call's 1.2 seconds, to make room in the conversation
                    // for the second answer.
                    c.holdSeconds = 2;
                }),
        variant("MeteringPulses",
                [](CallPlan &c) {
                    c.meteringPulses = 3;
                    c.holdSeconds = 2;
                }),
        variant("ForcedRelease",
                [](CallPlan &c) {
                    // A forced release comes from the called side, so the plan has to name that
                    // party: the test expects clearedBy to equal it.
                    c.clears = calls::Party::Called;
                    c.forcedRelease = true;
                }),
        variant("ForcedReleaseFromAnswer",
                [](CallPlan &c) {
                    c.clears = calls::Party::Called;
                    c.forcedReleaseFromAnswer = true;
                }),
        variant("Glare", [](CallPlan &c) { c.glare = true; }),
        variant("Busy",
                [](CallPlan &c) {
                    // 2 is the busy signal here. The plan must also say that nobody answers, as
                    // the two are set independently.
                    c.bSignal = 2;
                    c.answered = false;
                }),
        variant("FreeButNotAnswered", [](CallPlan &c) { c.answered = false; }),
        variant("CongestionOnTheFirstDigit",
                [](CallPlan &c) {
                    c.congestion = true;
                    c.ringSeconds = 0.5;
                }),
        variant("CollectCallCategory",
                [](CallPlan &c) {
                    c.category = 8;
                    c.bSignal = 5;
                })),
    byName);

// The list starts with 1, the B signal, and 22, the answer. Then come three pairs of 20, a
// clear-back, and 21, a re-answer: one pair for the double answer and one for each of the two
// metering pulses, which this default variant does not tell from clear-backs. The closing 23 comes
// once, however often the line went back and forth.
TEST(DecodedCalls, DoubleAnswerAndMeteringGiveClearBackAndReAnswerButOneEnd)
{
    CallPlan call = baseCall();
    call.doubleAnswer = true;
    call.meteringPulses = 2;
    call.holdSeconds = 2;
    CapturePlan plan;
    plan.calls = {call};
    ScratchFolder folder;
    const auto capture = writeAndDecode(plan, folder);
    std::vector<int> statuses;
    for (const Event &event : eventsOf(capture.decoded.events, EventKind::LoggerStatus))
        statuses.push_back(event.value);
    EXPECT_EQ(statuses, (std::vector<int>{1, 22, 20, 21, 20, 21, 20, 21, 23}));
}

// Short clear-backs and double answers in the conversation, by variant:
// what they are reported as (the statuses after the B signal's) and the
// metering pulses the call counts.
struct ConversationCase
{
    std::string name;
    // Has to be set, as the test reads the variant's name through it.
    const R2Variant *variant = nullptr;
    CallPlan call;
    // Compared in order and in full, so a status too many fails as much as a missing one.
    std::vector<int> statuses;
    int meteringPulses = 0;
};

class ConversationTest : public ::testing::TestWithParam<ConversationCase>
{
};

// Decodes with the same variant as the call was written in, since the same line signals mean
// different things from one to another. Checks the statuses, their order in time among the line
// signals, and the record's count of pulses.
TEST_P(ConversationTest, IsReportedByItsMeaning)
{
    const ConversationCase &each = GetParam();
    CapturePlan plan;
    plan.variant = each.variant;
    plan.calls = {each.call};
    ScratchFolder folder;
    DecoderOptions options;
    options.variant = each.variant;
    const auto capture = writeAndDecode(plan, folder, options);
    std::vector<int> statuses;
    for (const Event &event : eventsOf(capture.decoded.events, EventKind::LoggerStatus)) {
        // The statuses of B signals are numbered below ClearBack, which is 20: the 1 of a free
        // line is dropped here, the 22 of the answer stays.
        if (event.value >= status::ClearBack)
            statuses.push_back(event.value);
    }
    EXPECT_EQ(statuses, each.statuses);
    // A held clear-back is reported before the line signals that follow it.
    CaptureTime last = 0;
    // Only line signals and statuses have to come in order of time with each other; the other
    // kinds are passed over.
    for (const Event &event : capture.decoded.events) {
        if (event.kind != EventKind::LineSignal && event.kind != EventKind::LoggerStatus)
            continue;
        EXPECT_GE(event.time, last) << "kind " << static_cast<int>(event.kind);
        // The latest time so far is kept, so one event that is too early does not lower the bar
        // for those after it.
        last = std::max(last, event.time);
    }
    ASSERT_EQ(capture.decoded.calls.size(), 1u);
    const calls::CallRecord &record = capture.decoded.calls[0];
    // Its signals are numbered in the trunk's variant, which it names.
    EXPECT_EQ(record.variant, each.variant->name);
    EXPECT_EQ(record.meteringPulses, each.meteringPulses);
    // A clear-back held to tell it from a pulse keeps its own time.
    ASSERT_TRUE(record.clear);
    EXPECT_NEAR(static_cast<double>(*record.clear), static_cast<double>(capture.written[0].clear),
                kLineTolerance);
}

// Sets a hold of 3 seconds and the variant's own signal for a free, charged line before `change`
// runs, so a case can still override both.
ConversationCase conversation(std::string name, const R2Variant &variant, auto change,
                              std::vector<int> statuses, int meteringPulses = 0)
{
    CallPlan call = baseCall();
    call.holdSeconds = 3;
    call.bSignal = *variant.signalFor(GroupB::FreeCharged);
    change(call);
    return {std::move(name), &variant, call, std::move(statuses), meteringPulses};
}

constexpr int kClearBack = status::ClearBack;
constexpr int kReAnswer = status::ReAnswer;
constexpr int kAnswer = status::Answer;
constexpr int kEnded = status::AnsweredCallEnded;
constexpr int kRefused = status::CollectCallRefused;

// Like signals are set against each other across variants. A short clear-back is a counted pulse
// in Argentina, with no status of its own; in Brazil it gives a clear-back and a re-answer and
// counts nothing. A double answer refuses the call in Brazil if the category is a collect call,
// and is again a clear-back and a re-answer if it is not.
INSTANTIATE_TEST_SUITE_P(
    Conversations, ConversationTest,
    ::testing::Values(conversation(
                          "ArgentinaMeters", kArgentina, [](CallPlan &c) { c.meteringPulses = 3; },
                          {kAnswer, kEnded}, 3),
                      conversation(
                          "ArgentinaCalledPartyHangsUp", kArgentina,
                          [](CallPlan &c) {
                              // The pulse is counted and not reported. The one clear-back in the
                              // list is the called party's hanging up, which lasts.
                              c.meteringPulses = 1;
                              c.clears = calls::Party::Called;
                          },
                          {kAnswer, kClearBack, kEnded}, 1),
                      conversation("BrazilDoesNotMeter", kBrazil,
                                   [](CallPlan &c) { c.meteringPulses = 1; },
                                   {kAnswer, kClearBack, kReAnswer, kEnded}),
                      conversation("BrazilRefusesACollectCall", kBrazil,
                                   [](CallPlan &c) {
                                       c.category = *kBrazil.signalFor(GroupII::CollectCall);
                                       c.doubleAnswer = true;
                                   },
                                   {kAnswer, kRefused, kEnded}),
                      conversation("BrazilCollectCallCalledPartyHangsUp", kBrazil,
                                   [](CallPlan &c) {
                                       // With no second answer after it, the clear-back of a
                                       // collect call is an ordinary hang-up and not a refusal.
                                       c.category = *kBrazil.signalFor(GroupII::CollectCall);
                                       c.clears = calls::Party::Called;
                                   },
                                   {kAnswer, kClearBack, kEnded}),
                      conversation("BrazilDoubleAnswerOfAnOrdinaryCall", kBrazil,
                                   [](CallPlan &c) { c.doubleAnswer = true; },
                                   {kAnswer, kClearBack, kReAnswer, kEnded})),
    byName);

// A forced release ends the call where it comes, in every variant.
class ForcedReleaseTest : public ::testing::TestWithParam<const R2Variant *>
{
};

// Straight from the answer, with no clear-back: the conversation ends with
// it, reported as the called side's clear at its own time.
TEST_P(ForcedReleaseTest, FromTheAnswerEndsTheConversation)
{
    const R2Variant &variant = *GetParam();
    CallPlan call = baseCall();
    // The plan asks for the calling number at the point where the variant does, so the dialogue
    // played is one the variant uses.
    call.callingNumberFirst = variant.callingNumberAfterFirstDigit;
    call.bSignal = *variant.signalFor(GroupB::FreeCharged);
    call.holdSeconds = 1.5;
    call.clears = calls::Party::Called;
    call.forcedReleaseFromAnswer = true;
    CapturePlan plan;
    plan.variant = &variant;
    plan.calls = {call};
    DecoderOptions options;
    options.variant = &variant;
    ScratchFolder folder;
    const auto capture = writeAndDecode(plan, folder, options);
    const WrittenCall &written = capture.written[0];

    ASSERT_EQ(capture.decoded.calls.size(), 1u);
    const calls::CallRecord &record = capture.decoded.calls[0];
    // All four are checked at once before any is dereferenced below.
    ASSERT_TRUE(record.answer && written.answer && record.clear && record.end);
    EXPECT_NEAR(*record.answer, *written.answer, kLineTolerance);
    EXPECT_NEAR(*record.clear, written.clear, kLineTolerance);
    // The talk time is the difference of two decoded times, each of which may be off by the
    // tolerance, so it is allowed twice as much.
    EXPECT_NEAR(record.talkTime(), written.clear - *written.answer, 2 * kLineTolerance);
    EXPECT_NEAR(*record.end, written.end, kLineTolerance);
    EXPECT_EQ(record.clearedBy, calls::Party::Called);
    std::vector<int> statuses;
    for (const Event &event : eventsOf(capture.decoded.events, EventKind::LoggerStatus)) {
        if (event.value < kClearBack)
            continue;
        statuses.push_back(event.value);
        // The plan plays no clear-back, yet the status is expected, at the time of the forced
        // release.
        if (event.value == kClearBack) {
            EXPECT_NEAR(event.time, written.clear, kLineTolerance);
        }
    }
    EXPECT_EQ(statuses, (std::vector<int>{kAnswer, kClearBack, kEnded}));
    EXPECT_TRUE(eventsOf(capture.decoded.events, EventKind::Error).empty());
}

// Before the answer, once the seizure is acknowledged: the call ends
// unanswered, cleared by the called side.
TEST_P(ForcedReleaseTest, BeforeTheAnswerEndsTheCall)
{
    const R2Variant &variant = *GetParam();
    const LineCodes &codes = variant.lineCodes;
    constexpr int kChannel = 7;
    // Written signal by signal, without a CallPlan. Positions are in frames of 125 µs: seizure at
    // 0.1 s, acknowledgement at 0.15 s, forced release at 0.5 s, then idle from the network at 1 s
    // and from the exchange side at 1.2 s, all within the 1.5 seconds of the plan.
    Timeline timeline;
    timeline.signal(kChannel, Side::Network, 800, codes.seizure);
    timeline.signal(kChannel, Side::Pbx, 1200, codes.seizureAcknowledged);
    timeline.signal(kChannel, Side::Pbx, 4000, codes.forcedRelease);
    timeline.signal(kChannel, Side::Network, 8000, codes.idle);
    timeline.signal(kChannel, Side::Pbx, 9600, codes.idle);
    CapturePlan plan;
    plan.variant = &variant;
    plan.seconds = 1.5;
    ScratchFolder folder;
    writeTimeline(timeline, plan, folder / "capture.e1cap");
    DecoderOptions options;
    options.variant = &variant;
    const auto decoded = decodeFile(folder / "capture.e1cap", options);

    ASSERT_EQ(decoded.calls.size(), 1u);
    const calls::CallRecord &record = decoded.calls[0];
    EXPECT_FALSE(record.answer);
    ASSERT_TRUE(record.clear && record.end);
    EXPECT_NEAR(*record.clear, plan.start + 4000 * kFrameMicros, kLineTolerance);
    // The call ends at frame 9600, when the second side goes idle too, and not at the forced
    // release, which is its clear.
    EXPECT_NEAR(*record.end, plan.start + 9600 * kFrameMicros, kLineTolerance);
    EXPECT_EQ(record.clearedBy, calls::Party::Called);
    // No digits are played, so there is no B signal to report, and without an answer there is no
    // conversation to end either.
    EXPECT_TRUE(eventsOf(decoded.events, EventKind::LoggerStatus).empty());
    EXPECT_TRUE(eventsOf(decoded.events, EventKind::Error).empty());
}

INSTANTIATE_TEST_SUITE_P(Variants, ForcedReleaseTest, ::testing::ValuesIn(kVariants),
                         [](const auto &info) { return std::string(info.param->name); });

// Uses short numbers, so that the whole dialogue can be written out. The digits are gathered by
// side, which loses the order between the sides; caller identification and statuses go into one
// string, which keeps theirs.
TEST(DecodedCalls, ReportsDigitsCallerIdAndStatusInTheBoardsOrder)
{
    CallPlan call = baseCall();
    call.callingNumber = "123";
    call.dialledNumber = "45";
    CapturePlan plan;
    plan.calls = {call};
    ScratchFolder folder;
    const auto capture = writeAndDecode(plan, folder);
    std::string forward, backward, order;
    for (const Event &event : capture.decoded.events) {
        // In this incoming call the caller's digits come from the network side. An event's value
        // is the digit's character, with F for 15.
        if (event.kind == EventKind::Digit)
            (event.side == Side::Network ? forward : backward) += static_cast<char>(event.value);
        if (event.kind == EventKind::CallerId)
            order += "id:" + event.text + ' ';
        if (event.kind == EventKind::LoggerStatus)
            order += "status:" + std::to_string(event.value) + ' ';
    }
    // Dialled 4, category 1, calling 1 2 3, end 15 (F), dialled 5, category again.
    EXPECT_EQ(forward, "41123F51");
    // One answer for each forward signal. The 4, the category and 1, 2, 3 each get a 5, asking for
    // more about the caller; the F gets a 1, asking for the next dialled digit; the 5 gets a 3,
    // ending the dialling; and the repeated category gets the B signal 1.
    EXPECT_EQ(backward, "555551"
                        "31");
    EXPECT_EQ(order, "id:123 status:1 status:22 status:23 ");
}

// Plays a call on each channel, overlapping in time, with numbers that contain the channel's own:
// digits that strayed from one channel to another would show in the records.
TEST(DecodedCalls, ManyChannelsBusyInBothDirectionsAtOnce)
{
    CapturePlan plan;
    for (int channel = 1; channel <= kChannels; ++channel) {
        CallPlan call;
        call.channel = channel;
        call.direction = channel % 2 ? calls::Direction::Incoming : calls::Direction::Outgoing;
        // Spreads the starts over 0.1 to 0.4 seconds, seven different moments, so that calls are
        // in different phases at the same time.
        call.at = 0.1 + 0.05 * (channel % 7);
        call.callingNumber = std::to_string(1130300000 + channel);
        call.dialledNumber = std::to_string(2000 + channel);
        // Every fifth channel is busy and so goes unanswered. Channel 30, for one, is outgoing and
        // busy, starts at 0.2 seconds, calls 2030 and gives its own number after the dialled one.
        call.bSignal = channel % 5 == 0 ? 2 : 1;
        call.answered = call.bSignal == 1;
        call.ringSeconds = 0.2;
        call.holdSeconds = 0.5;
        call.callingNumberFirst = channel % 3 != 0;
        call.callerAudio = makeCadence(700 + channel, -18, 300, 300);
        call.calledAudio = makeCadence(500 + channel, -20, 300, 300, 300);
        plan.calls.push_back(call);
    }
    ScratchFolder folder;
    const auto capture = writeAndDecode(plan, folder);
    ASSERT_EQ(capture.decoded.calls.size(), plan.calls.size());
    for (const calls::CallRecord &record : capture.decoded.calls) {
        // The plans were added in order of channel, so channel 1 is at index 0. Records are
        // matched by channel because they need not come in that order.
        const CallPlan &call = plan.calls[static_cast<std::size_t>(record.channel - 1)];
        EXPECT_EQ(record.direction, call.direction) << "channel " << record.channel;
        EXPECT_EQ(record.callingNumber, call.callingNumber) << "channel " << record.channel;
        EXPECT_EQ(record.dialledNumber, call.dialledNumber) << "channel " << record.channel;
        EXPECT_EQ(record.bSignal, call.bSignal) << "channel " << record.channel;
        EXPECT_EQ(record.answer.has_value(), call.answered) << "channel " << record.channel;
    }
}

// Two calls on channel 7 in opposite directions, to show that nothing of the first, neither its
// digits nor its direction, gets into the second.
TEST(DecodedCalls, CallsFollowingEachOtherOnAChannel)
{
    CapturePlan plan;
    for (int i = 0; i < 2; ++i) {
        CallPlan call = baseCall();
        // The calls start at 0.1 and 4.6 seconds. The first rings for 0.3 and holds for 1.2
        // seconds, so the channel is idle again well before the second.
        call.at = 0.1 + 4.5 * i;
        call.dialledNumber = i ? "31" : "32";
        call.direction = i ? calls::Direction::Outgoing : calls::Direction::Incoming;
        plan.calls.push_back(call);
    }
    ScratchFolder folder;
    const auto capture = writeAndDecode(plan, folder);
    ASSERT_EQ(capture.decoded.calls.size(), 2u);
    EXPECT_EQ(capture.decoded.calls[0].dialledNumber, "32");
    EXPECT_EQ(capture.decoded.calls[1].dialledNumber, "31");
    EXPECT_EQ(capture.decoded.calls[1].direction, calls::Direction::Outgoing);
    // Checked before it is dereferenced in the comparison below.
    ASSERT_TRUE(capture.decoded.calls[0].end);
    EXPECT_GT(capture.decoded.calls[1].seizure, *capture.decoded.calls[0].end);
}

TEST(DecodedCalls, ACallStillOpenAtTheEndIsReportedWithoutAnEnd)
{
    CallPlan call = baseCall();
    // The hold would last 30 seconds but the capture only 4, so it stops in the middle of the
    // conversation, after the answer and before any clear.
    call.holdSeconds = 30;
    CapturePlan plan;
    plan.calls = {call};
    plan.seconds = 4;
    ScratchFolder folder;
    const auto capture = writeAndDecode(plan, folder);
    ASSERT_EQ(capture.decoded.calls.size(), 1u);
    EXPECT_FALSE(capture.decoded.calls[0].end);
    EXPECT_TRUE(capture.decoded.calls[0].answer);
    EXPECT_EQ(capture.decoded.calls[0].dialledNumber, "4002");
}

TEST(DecodedCalls, ABlockedChannelIsNoCall)
{
    CapturePlan plan;
    // One channel blocked from either side, with no call on either.
    plan.blockings = {{4, Side::Pbx, 0.1, 0.5}, {9, Side::Network, 0.2, 0.3}};
    plan.seconds = 1;
    ScratchFolder folder;
    const auto capture = writeAndDecode(plan, folder);
    EXPECT_TRUE(capture.decoded.calls.empty());
    const auto signals = eventsOf(capture.decoded.events, EventKind::LineSignal);
    // Two for each blocking: the change to blocked and the change back. Channel 4 is blocked
    // first, so its signal leads.
    ASSERT_EQ(signals.size(), 4u);
    EXPECT_EQ(signals[0].channel, 4);
    EXPECT_EQ(signals[0].side, Side::Pbx);
    // The four signalling bits in the order ABCD: A and B set for blocked, C and D at their fixed
    // 01.
    EXPECT_EQ(signals[0].value, 0b1101);
}

// A trunk that carries no CRC-4 is not at fault, so besides decoding the call it must raise no
// alarm.
TEST(DecodedCalls, ATrunkWithoutCrc4IsDecodedAlike)
{
    CapturePlan plan;
    plan.calls = {baseCall()};
    plan.crc4 = false;
    ScratchFolder folder;
    const auto capture = writeAndDecode(plan, folder);
    ASSERT_EQ(capture.decoded.calls.size(), 1u);
    EXPECT_EQ(capture.decoded.calls[0].dialledNumber, "4002");
    EXPECT_TRUE(eventsOf(capture.decoded.events, EventKind::Alarm).empty());
}

// The writer and the reader are both told that endpoint B is the network. The direction is worked
// out from the side that seizes, so the call comes out as incoming only if the reader assigns the
// sides by that option.
TEST(DecodedCalls, TheOtherEndpointCanCarryTheNetworkDirection)
{
    CapturePlan plan;
    plan.calls = {baseCall()};
    plan.networkEndpoint = capture::kEndpointB;
    ScratchFolder folder;
    DecoderOptions options;
    options.reader.tracerNetworkEndpoint = capture::kEndpointB;
    const auto capture = writeAndDecode(plan, folder, options);
    ASSERT_EQ(capture.decoded.calls.size(), 1u);
    EXPECT_EQ(capture.decoded.calls[0].direction, calls::Direction::Incoming);
}

} // namespace
} // namespace e1::test
