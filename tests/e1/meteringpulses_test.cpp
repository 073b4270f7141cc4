// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "decodedcapture.h"

#include "e1/writer/capturewriter.h"
#include "e1/writer/frametime.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace e1::test {
namespace {

// Recognising a line state takes 20 ms; its time is the state's start,
// within a multiframe and the USB timestamp jitter.
constexpr CaptureTime kLineTolerance = 4'000;
constexpr int kChannel = 7;

// A variant as a trunk's exchange meters calls with its own timer.
constexpr R2Variant meteredBy(R2Variant variant, int meteringPulseMs)
{
    variant.timers.meteringPulse = meteringPulseMs;
    return variant;
}
// Brazilian PBXs such as an Avaya's wait 2 s for the answer to come back.
constexpr R2Variant kMeteredBrazil = meteredBy(kBrazil, 2000);
constexpr R2Variant kMeteredItu = meteredBy(kItu, 400);

std::vector<int> statusesFrom(const std::vector<Event> &events)
{
    std::vector<int> statuses;
    for (const Event &event : eventsOf(events, EventKind::LoggerStatus)) {
        if (event.value >= status::ClearBack)
            statuses.push_back(event.value);
    }
    return statuses;
}

// The backward side's bursts from the answer, back to the answer, on a
// line placed by hand: each burst a line signal held so long.
struct Burst
{
    std::uint8_t LineCodes::*code = &LineCodes::forcedRelease;
    int ms = 150;
};
constexpr Burst forced(int ms)
{
    return {&LineCodes::forcedRelease, ms};
}
constexpr Burst clearBack(int ms)
{
    return {&LineCodes::clearBack, ms};
}

struct BurstCase
{
    std::string name;
    const R2Variant *variant = nullptr;
    std::vector<Burst> bursts; // a second apart, the first a second after the answer
    int meteringPulses = 0;
    // The burst that releases the call, cleared by the called side at its
    // start; none: the caller clears a second after the last burst.
    std::optional<std::size_t> releasedBy;
    // The bursts come after the seizure's acknowledgement, with no answer.
    bool answered = true;
    // The caller clears 100 ms into the last burst, which lasts until the
    // line is idle.
    bool callerClearsInTheLastBurst = false;
};

void PrintTo(const BurstCase &each, std::ostream *out)
{
    *out << each.name;
}

class BurstTest : public ::testing::TestWithParam<BurstCase>
{
};

// Shorter than the variant's metering timer, a burst of either code from
// the answer is a metering pulse and the call goes on; a forced release
// that lasts longer, or comes where the variant does not meter calls or
// before the answer, ends the call at its own time, and an answer after it
// is not heard.
TEST_P(BurstTest, IsAPulseOrEndsTheCall)
{
    const BurstCase &each = GetParam();
    const LineCodes &codes = each.variant->lineCodes;
    Timeline timeline;
    timeline.signal(kChannel, Side::Network, 800, codes.seizure);
    timeline.signal(kChannel, Side::Pbx, 1200, codes.seizureAcknowledged);
    constexpr std::int64_t kAnswer = 4000;
    if (each.answered)
        timeline.signal(kChannel, Side::Pbx, kAnswer, codes.answer);
    std::vector<std::int64_t> starts;
    std::int64_t frame = kAnswer;
    for (std::size_t i = 0; i < each.bursts.size(); ++i) {
        frame += 1000 * kFramesPerMs;
        starts.push_back(frame);
        timeline.signal(kChannel, Side::Pbx, frame, codes.*each.bursts[i].code);
        if (each.callerClearsInTheLastBurst && i + 1 == each.bursts.size())
            break;
        frame += each.bursts[i].ms * kFramesPerMs;
        timeline.signal(kChannel, Side::Pbx, frame, codes.answer);
    }
    const std::int64_t clearForward =
        frame + (each.callerClearsInTheLastBurst ? 100 : 1000) * kFramesPerMs;
    timeline.signal(kChannel, Side::Network, clearForward, codes.idle);
    const std::int64_t idle = clearForward + 200 * kFramesPerMs;
    timeline.signal(kChannel, Side::Pbx, idle, codes.idle);

    CapturePlan plan;
    plan.variant = each.variant;
    plan.seconds = static_cast<double>(idle) / kFramesPerSecond + 0.5;
    ScratchFolder folder;
    writeTimeline(timeline, plan, folder / "capture.e1cap");
    DecoderOptions options;
    options.variant = each.variant;
    const auto decoded = decodeFile(folder / "capture.e1cap", options);

    const auto timeOf = [&](std::int64_t at) { return plan.start + at * kFrameMicros; };
    ASSERT_EQ(decoded.calls.size(), 1u);
    const calls::CallRecord &record = decoded.calls[0];
    EXPECT_EQ(record.meteringPulses, each.meteringPulses);
    EXPECT_EQ(record.answer.has_value(), each.answered);
    if (record.answer) {
        EXPECT_NEAR(*record.answer, timeOf(kAnswer), kLineTolerance);
    }
    ASSERT_TRUE(record.clear && record.end);
    const CaptureTime clear = timeOf(each.releasedBy ? starts[*each.releasedBy] : clearForward);
    EXPECT_NEAR(*record.clear, clear, kLineTolerance);
    EXPECT_EQ(record.clearedBy, each.releasedBy ? calls::Party::Called : calls::Party::Caller);
    EXPECT_NEAR(*record.end, timeOf(idle), kLineTolerance);

    std::vector<int> expected;
    if (each.answered) {
        expected = each.releasedBy ? std::vector<int>{status::Answer, status::ClearBack,
                                                      status::AnsweredCallEnded}
                                   : std::vector<int>{status::Answer, status::AnsweredCallEnded};
    }
    EXPECT_EQ(statusesFrom(decoded.events), expected);
    for (const Event &event : eventsOf(decoded.events, EventKind::LoggerStatus)) {
        if (event.value == status::ClearBack) {
            EXPECT_NEAR(event.time, clear, kLineTolerance);
        }
    }
    EXPECT_TRUE(eventsOf(decoded.events, EventKind::Error).empty());
}

// Every burst a metering pulse; the caller clears.
BurstCase metered(std::string name, const R2Variant &variant, std::vector<Burst> bursts)
{
    BurstCase each;
    each.name = std::move(name);
    each.variant = &variant;
    each.meteringPulses = static_cast<int>(bursts.size());
    each.bursts = std::move(bursts);
    return each;
}

// The burst at index by releases the call, after the pulses before it.
BurstCase released(std::string name, const R2Variant &variant, std::vector<Burst> bursts,
                   std::size_t by, int meteringPulses = 0)
{
    BurstCase each;
    each.name = std::move(name);
    each.variant = &variant;
    each.bursts = std::move(bursts);
    each.meteringPulses = meteringPulses;
    each.releasedBy = by;
    return each;
}

BurstCase beforeTheAnswer(BurstCase each)
{
    each.answered = false;
    return each;
}

BurstCase callerClearsInTheLastBurst(BurstCase each)
{
    each.callerClearsInTheLastBurst = true;
    return each;
}

// The last burst of a case whose caller clears in it, lasting until the line is idle.
constexpr Burst kHeld = forced(0);

INSTANTIATE_TEST_SUITE_P(
    Bursts, BurstTest,
    ::testing::Values(
        metered("ArgentinaOneBurst", kArgentina, {forced(150)}),
        metered("ArgentinaTwoBursts", kArgentina, {forced(150), forced(150)}),
        metered("ArgentinaClearBackAndBurst", kArgentina, {clearBack(150), forced(150)}),
        metered("ArgentinaJustShorterThanTheTimer", kArgentina, {forced(350)}),
        // The answer again is recognised 20 ms after it begins, past the
        // timer's end: still a pulse, of either code.
        metered("ArgentinaAtTheTimersEdge", kArgentina, {forced(395)}),
        metered("ArgentinaClearBackAtTheTimersEdge", kArgentina, {clearBack(395)}),
        released("ArgentinaPastTheTimer", kArgentina, {forced(600)}, 0),
        released("ArgentinaPulseThenPastTheTimer", kArgentina, {forced(150), forced(600)}, 1, 1),
        released("ArgentinaPastTheTimerThenABurst", kArgentina, {forced(600), forced(150)}, 0),
        callerClearsInTheLastBurst(released("ArgentinaCallerClearsInTheBurst", kArgentina,
                                            {forced(150), kHeld}, 1, 1)),
        beforeTheAnswer(released("ArgentinaBeforeTheAnswer", kArgentina, {forced(150)}, 0)),
        metered("MeteredBrazilOneBurst", kMeteredBrazil, {forced(150)}),
        metered("MeteredBrazilTwoBursts", kMeteredBrazil, {forced(150), forced(150)}),
        metered("MeteredBrazilClearBack", kMeteredBrazil, {clearBack(150)}),
        released("MeteredBrazilPastTheTimer", kMeteredBrazil, {forced(2200)}, 0),
        callerClearsInTheLastBurst(released("MeteredBrazilCallerClearsInTheBurst", kMeteredBrazil,
                                            {kHeld}, 0)),
        beforeTheAnswer(released("MeteredBrazilBeforeTheAnswer", kMeteredBrazil, {forced(150)}, 0)),
        metered("MeteredItuOneBurst", kMeteredItu, {forced(150)}),
        metered("MeteredItuTwoBursts", kMeteredItu, {forced(150), forced(150)}),
        metered("MeteredItuClearBack", kMeteredItu, {clearBack(150)}),
        released("MeteredItuPastTheTimer", kMeteredItu, {forced(600)}, 0),
        // Without a metering timer nothing withdraws a forced release.
        released("BrazilDoesNotMeter", kBrazil, {forced(150)}, 0),
        released("ItuDoesNotMeter", kItu, {forced(150), forced(150)}, 0)),
    byName);

// Calls made by the capture writer, metered with bursts of either code, by
// variant: every pulse counted, no status for any, and the call's own clear.
struct WrittenPulses
{
    const R2Variant *variant = nullptr;
    bool forcedReleasePulses = false;
    int pulses = 1;
    calls::Party clears = calls::Party::Caller;
};

std::string caseName(const WrittenPulses &each)
{
    std::string name = each.variant == &kArgentina       ? "Argentina"
                       : each.variant == &kMeteredBrazil ? "MeteredBrazil"
                                                         : "MeteredItu";
    name += std::to_string(each.pulses);
    name += each.forcedReleasePulses ? "ForcedReleases" : "ClearBacks";
    if (each.clears == calls::Party::Called)
        name += "CalledPartyHangsUp";
    return name;
}

void PrintTo(const WrittenPulses &each, std::ostream *out)
{
    *out << caseName(each);
}

class WrittenPulsesTest : public ::testing::TestWithParam<WrittenPulses>
{
};

TEST_P(WrittenPulsesTest, AreCountedAndTheCallGoesOn)
{
    const WrittenPulses &each = GetParam();
    const R2Variant &variant = *each.variant;
    CallPlan call;
    call.channel = kChannel;
    call.at = 0.1;
    call.callingNumber = "987654";
    call.dialledNumber = "4002";
    call.callingNumberFirst = variant.callingNumberAfterFirstDigit;
    call.bSignal = *variant.signalFor(GroupB::FreeCharged);
    call.ringSeconds = 0.3;
    // Room for each pulse and the metering timer after it.
    call.holdSeconds = 1 + 2.5 * each.pulses;
    call.meteringPulses = each.pulses;
    call.forcedReleasePulses = each.forcedReleasePulses;
    call.clears = each.clears;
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
    EXPECT_EQ(record.meteringPulses, each.pulses);
    ASSERT_TRUE(record.answer && written.answer && record.clear && record.end);
    EXPECT_NEAR(*record.answer, *written.answer, kLineTolerance);
    EXPECT_NEAR(*record.clear, written.clear, kLineTolerance);
    EXPECT_NEAR(*record.end, written.end, kLineTolerance);
    EXPECT_EQ(record.clearedBy, each.clears);
    const std::vector<int> expected =
        each.clears == calls::Party::Called
            ? std::vector<int>{status::Answer, status::ClearBack, status::AnsweredCallEnded}
            : std::vector<int>{status::Answer, status::AnsweredCallEnded};
    EXPECT_EQ(statusesFrom(capture.decoded.events), expected);
    EXPECT_TRUE(eventsOf(capture.decoded.events, EventKind::Error).empty());
}

std::vector<WrittenPulses> writtenPulses()
{
    std::vector<WrittenPulses> cases;
    for (const R2Variant *variant : {&kArgentina, &kMeteredBrazil, &kMeteredItu}) {
        for (const bool forcedReleasePulses : {false, true}) {
            for (const int pulses : {1, 2})
                cases.push_back({variant, forcedReleasePulses, pulses});
        }
        cases.push_back({variant, true, 2, calls::Party::Called});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Variants, WrittenPulsesTest, ::testing::ValuesIn(writtenPulses()),
                         byCaseName);

} // namespace
} // namespace e1::test
