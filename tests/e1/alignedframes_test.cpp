// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "decodedcapture.h"

#include "capture/captureformats.h"
#include "e1/decoder/capturedecoder.h"
#include "e1/signalling/r2variants.h"
#include "e1/writer/capturewriter.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace e1::test {
namespace {

// A tracer capture as a source that carries only the timeslots would give
// it: the same blocks, each marked as aligned to its timeslots, TS0 of every
// frame holding nothing (zeros).
class TimeslotsOnlySource final : public FrameSource
{
public:
    // Takes over the capture. The decoder in turn owns this source, so the whole chain ends with
    // the decoder.
    explicit TimeslotsOnlySource(std::unique_ptr<FrameSource> capture)
        : capture_(std::move(capture))
    {
    }

    Result next() override
    {
        // The block is taken over only when the capture reports frames or a gap. After any other
        // result block() still gives the previous one.
        const Result result = capture_->next();
        if (result == Result::Frames || result == Result::Gap) {
            block_ = capture_->block();
            // The bytes are copied because the capture's own are not to be altered. block_.frames
            // is pointed at the copy only after it is filled, since assign may move the vector's
            // storage.
            frames_.assign(block_.frames.begin(), block_.frames.end());
            // TS0 is the first byte of a frame and a block starts on a frame, so steps of
            // kFrameBytes reach the TS0 of every frame and nothing else.
            for (std::size_t ts0 = 0; ts0 < frames_.size(); ts0 += kFrameBytes)
                frames_[ts0] = 0;
            block_.frames = frames_;
            block_.framing = FrameBlock::Framing::TimeslotsOnly;
        }
        return result;
    }
    // Gives the altered copy. The other calls go straight to the capture, so problems, position
    // and path are those of the file itself.
    const FrameBlock &block() const override { return block_; }
    const ReadProblem &problem() const override { return capture_->problem(); }
    void setFollow(bool follow) override { capture_->setFollow(follow); }
    void stopFollowing() override { capture_->stopFollowing(); }
    std::uint64_t position() const override { return capture_->position(); }
    const std::filesystem::path &path() const override { return capture_->path(); }

private:
    std::unique_ptr<FrameSource> capture_;
    FrameBlock block_;
    // Storage behind block_.frames, written anew for each block: a block's bytes hold until the
    // next call of next().
    std::vector<std::uint8_t> frames_;
};

// Decodes a capture file a second time, through TimeslotsOnlySource. The reader and the decoder
// take the same options as in the ordinary decoding, so the source is all that differs between the
// two results. The sink is declared before the decoder, which refers to it.
CollectingSink decodeAsTimeslots(const std::filesystem::path &file, const DecoderOptions &options)
{
    std::string error;
    auto capture = openCapture(file, options.reader, error);
    EXPECT_TRUE(capture) << error;
    CollectingSink sink;
    CaptureDecoder decoder(std::make_unique<TimeslotsOnlySource>(std::move(capture)), options,
                           sink);
    decoder.decode();
    decoder.finish();
    return sink;
}

// What an event tells, but for alarms, which only the line's frames carry.
using Told = std::tuple<EventKind, CaptureTime, int, Side, int, bool, std::string>;

// Keeps the order of the events and their exact times, so two results are equal only if they tell
// the same things at the same moments.
std::vector<Told> signalling(const std::vector<Event> &events)
{
    std::vector<Told> told;
    for (const Event &e : events) {
        if (e.kind != EventKind::Alarm)
            told.emplace_back(e.kind, e.time, e.channel, e.side, e.value, e.on, e.text);
    }
    return told;
}

// What a decoder makes of a call, but for where it came from.
auto callAsDecoded(const calls::CallRecord &c)
{
    // A tuple brings its own comparison. Times that are absent on both sides count as equal, so an
    // unanswered call compares like the others.
    return std::tuple(c.channel, c.direction, c.seizure, c.answer, c.clear, c.clearedBy, c.end,
                      c.callingNumber, c.callingNumberRestricted, c.dialledNumber, c.category,
                      c.bSignal, c.meteringPulses);
}

std::vector<decltype(callAsDecoded({}))> callsAsDecoded(const std::vector<calls::CallRecord> &calls)
{
    // The tuple's type is deduced, so it is spelt as what callAsDecoded returns; the call inside
    // decltype is never run.
    std::vector<decltype(callAsDecoded({}))> decoded;
    for (const calls::CallRecord &call : calls)
        decoded.push_back(callAsDecoded(call));
    return decoded;
}

// Calls of several shapes, both ways, on channels of both halves of the
// frame: answered, a busy line, a withheld calling number, metering.
std::vector<CallPlan> callsOf(const R2Variant &variant)
{
    std::vector<CallPlan> calls(4);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        CallPlan &call = calls[i];
        // Gives channels 3, 11, 19 and 27, two on either side of timeslot 16. The calls start 0.2
        // seconds apart, at 0.1, 0.3, 0.5 and 0.7, so they overlap.
        call.channel = 3 + static_cast<int>(i) * 8;
        call.direction = i % 2 ? calls::Direction::Outgoing : calls::Direction::Incoming;
        call.at = 0.1 + 0.2 * static_cast<double>(i);
        call.callingNumber = "2130302" + std::to_string(i);
        call.dialledNumber = "5550" + std::to_string(i);
        // Asked for by meaning, as the number of a signal depends on the variant. value() throws
        // if the variant has no such signal.
        call.bSignal = variant.signalFor(GroupB::FreeCharged).value();
        call.ringSeconds = 0.3;
        call.holdSeconds = 1.0;
    }
    calls[1].bSignal = variant.signalFor(GroupB::Busy).value();
    calls[1].answered = false;
    calls[2].callingNumberRestricted = true;
    calls[3].meteringPulses = 2;
    return calls;
}

class AlignedFramesTest : public ::testing::TestWithParam<const R2Variant *>
{
};

TEST_P(AlignedFramesTest, GiveWhatTheSameContentGivesThroughTheFrameAligner)
{
    const R2Variant &variant = *GetParam();
    CapturePlan plan;
    plan.variant = &variant;
    plan.calls = callsOf(variant);
    DecoderOptions options;
    options.variant = &variant;
    ScratchFolder folder;
    // This writes capture.e1cap into the folder, so it has to come before the second decoding,
    // which reads the same file.
    const auto line = writeAndDecode(plan, folder, options);
    const auto timeslots = decodeAsTimeslots(folder / "capture.e1cap", options);

    EXPECT_EQ(signalling(timeslots.events), signalling(line.decoded.events));
    // Two empty results would be equal too: this and the count of calls below make sure that
    // something was decoded.
    EXPECT_FALSE(eventsOf(timeslots.events, EventKind::Digit).empty());
    EXPECT_TRUE(eventsOf(timeslots.events, EventKind::Alarm).empty());
    EXPECT_TRUE(eventsOf(timeslots.events, EventKind::Error).empty());
    EXPECT_EQ(callsAsDecoded(timeslots.calls), callsAsDecoded(line.decoded.calls));
    EXPECT_EQ(timeslots.calls.size(), plan.calls.size());
}

// The parameters are pointers, so the tests are named after the variant each points to.
INSTANTIATE_TEST_SUITE_P(Variants, AlignedFramesTest, ::testing::Values(&kBrazil, &kMexico, &kItu),
                         [](const auto &info) { return std::string(info.param->name); });

// A fault of the line and the alarms it raises through the frame aligner
// and through the entry for frames aligned by their source.
struct LineFault
{
    std::string name;
    FaultPlan::Kind kind;
    // The alarms raised, in order; the test compares the whole list, so one alarm too many fails
    // it as well.
    std::vector<int> lineAlarms;
    std::vector<int> timeslotsAlarms;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the bytes of
// the struct.
void PrintTo(const LineFault &c, std::ostream *out)
{
    *out << c.name;
}

// Only the start of an alarm counts. An alarm that comes and clears again is one entry, not two.
std::vector<int> alarmsRaised(const std::vector<Event> &events)
{
    std::vector<int> raised;
    for (const Event &event : eventsOf(events, EventKind::Alarm)) {
        if (event.on)
            raised.push_back(event.value);
    }
    return raised;
}

class AlignedFramesFaultTest : public ::testing::TestWithParam<LineFault>
{
};

TEST_P(AlignedFramesFaultTest, RaiseOnlyTheAlarmsTimeslot16Carries)
{
    CapturePlan plan;
    // The fault lasts from 0.5 to 0.8 seconds, which leaves half a second before it for the
    // decoder to align and 0.7 seconds after it.
    plan.seconds = 1.5;
    FaultPlan fault;
    fault.kind = GetParam().kind;
    fault.side = Side::Pbx;
    fault.at = 0.5;
    fault.seconds = 0.3;
    plan.faults = {fault};
    ScratchFolder folder;
    const auto line = writeAndDecode(plan, folder);
    const auto timeslots = decodeAsTimeslots(folder / "capture.e1cap", {});

    EXPECT_EQ(alarmsRaised(line.decoded.events), GetParam().lineAlarms);
    EXPECT_EQ(alarmsRaised(timeslots.events), GetParam().timeslotsAlarms);
}

// The first two faults lie in TS0, which carries the frame alignment signal and the remote alarm
// bit. TimeslotsOnlySource zeroes it and marks the block as aligned, so no alarm may come of them.
// The other two lie in timeslot 16, which it passes on, so both ways must raise them.
INSTANTIATE_TEST_SUITE_P(
    Faults, AlignedFramesFaultTest,
    ::testing::Values(
        LineFault{"FrameAlignmentLost", FaultPlan::Kind::FrameLoss, {alarm::FrameAlignment}, {}},
        LineFault{"RemoteAlarm", FaultPlan::Kind::RemoteAlarm, {alarm::RemoteAlarm}, {}},
        LineFault{"Timeslot16AlarmIndication",
                  FaultPlan::Kind::Timeslot16Alarm,
                  {alarm::Timeslot16AlarmIndication},
                  {alarm::Timeslot16AlarmIndication}},
        LineFault{"MultiframeLost",
                  FaultPlan::Kind::MultiframeLoss,
                  {alarm::Multiframe},
                  {alarm::Multiframe}}),
    byName);

} // namespace
} // namespace e1::test
