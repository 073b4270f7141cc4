// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "decodedcapture.h"

#include "e1/writer/capturestream.h"
#include "e1/writer/capturewriter.h"
#include "e1/writer/frametime.h"
#include "writer/callscripter.h"
#include "writer/framecomposer.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace e1::test {
namespace {

// Checks that a capture written piece by piece, with calls joining as it goes, equals byte for
// byte the capture written in one go. Each case alters the same busy plan, builds it twice and
// gives one copy to writeCapture and the other to a CaptureStream, which is written up to a call's
// seizure before that call is played. Further tests cover a call that comes too late, a file that
// cannot be created, and the Timeline, which must sort what is placed in it and drop what has been
// composed.
std::string bytesOf(const std::filesystem::path &file)
{
    // A file that cannot be opened reads as an empty string, not as an error, so a comparison of
    // two results needs a check of their size as well.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Calls in seizure order on a few channels, some following each other on
// one channel, with talk and tones in conversation. Audio sources keep
// their place, so each write gets a plan of its own.
CapturePlan busyTrunk()
{
    CapturePlan plan;
    plan.seed = 3;
    // The times are in seconds and must not go down: the stream is written up to each seizure in
    // turn, and a call before what is written is refused.
    const struct
    {
        int channel;
        double at;
        calls::Direction direction;
        int result;
        calls::Party clears;
    } calls[] = {
        {1, 0.1, calls::Direction::Incoming, 1, calls::Party::Caller},
        {7, 0.4, calls::Direction::Outgoing, 1, calls::Party::Called},
        {30, 1.3, calls::Direction::Incoming, 2, calls::Party::Caller},
        {7, 9.0, calls::Direction::Incoming, 5, calls::Party::Caller},
        {1, 9.5, calls::Direction::Outgoing, 1, calls::Party::Called},
    };
    for (const auto &each : calls) {
        CallPlan call;
        call.channel = each.channel;
        call.at = each.at;
        call.direction = each.direction;
        call.bSignal = each.result;
        call.clears = each.clears;
        call.callingNumber = "1133224455";
        call.dialledNumber = "2" + std::to_string(each.channel);
        call.doubleAnswer = each.channel == 7;
        // Made inside the loop so that no two calls share a source and its place.
        call.callerAudio = makeCadence(700, -18, 600, 400);
        call.calledAudio = makeTone(1000, -15);
        plan.calls.push_back(call);
    }
    return plan;
}

struct StreamCase
{
    std::string name;
    // Runs once for each plan built, so it must make the same change every time; otherwise the two
    // files would differ for a reason of the test's own.
    std::function<void(CapturePlan &)> vary;
};

// GoogleTest finds this by argument-dependent lookup and prints the name; without it a failing
// case would be shown as the raw bytes of the struct.
void PrintTo(const StreamCase &each, std::ostream *out)
{
    *out << each.name;
}

class CaptureStreamTest : public ::testing::TestWithParam<StreamCase>
{
protected:
    // Builds the plan from scratch on every call, so the second write doesn't start with audio
    // that the first has already read from.
    CapturePlan plan() const
    {
        CapturePlan made = busyTrunk();
        GetParam().vary(made);
        return made;
    }

    ScratchFolder folder_;
};

// Calls handed over one by one, each as the trunk is written up to its
// seizure, make the file that writing them all at once makes.
TEST_P(CaptureStreamTest, CallsAddedWhileWritingMakeTheSameBytesAsAllAtOnce)
{
    writeCapture(plan(), folder_ / "whole.e1cap");

    const CapturePlan streamed = plan();
    CaptureStream stream(streamed, folder_ / "streamed.e1cap");
    for (const CallPlan &call : streamed.calls) {
        // Writing goes right up to the seizure, the latest point at which the call is still
        // accepted. A call at 1.3 s, for example, is played once 10400 frames are written, at 8
        // frames a millisecond.
        stream.writeUntil(framesOf(call.at));
        stream.play(call);
    }
    // Read before finish(), so this holds only what had reached the disk while calls were still
    // being added.
    const std::string early = bytesOf(folder_ / "streamed.e1cap");
    stream.finish();

    const std::string whole = bytesOf(folder_ / "whole.e1cap");
    // Two missing files would both read as empty and compare equal; the minimum size rules that
    // out.
    ASSERT_GT(whole.size(), 1'000'000u);
    // Compared inside EXPECT_TRUE so that a mismatch doesn't print both files, each over a
    // megabyte.
    EXPECT_TRUE(bytesOf(folder_ / "streamed.e1cap") == whole);
    // Up to the last seizure, the file was there before the end.
    EXPECT_GT(early.size(), 100'000u);
    // A prefix match also means that finish() only appends: nothing written earlier, such as a
    // header, may be changed at the end.
    EXPECT_TRUE(whole.starts_with(early));
}

INSTANTIATE_TEST_SUITE_P(
    Plans, CaptureStreamTest,
    ::testing::Values(StreamCase{"Calls", [](CapturePlan &) {}},
                      StreamCase{"FaultsWithoutCrc4",
                                 [](CapturePlan &plan) {
                                     plan.crc4 = false;
                                     // All four faults come before the last seizure at 9.5 s, so
                                     // they fall in the part written while calls are still being
                                     // added.
                                     plan.faults = {
                                         {FaultPlan::Kind::LossOfSignal, Side::Network, 2, 0.5},
                                         {FaultPlan::Kind::Slip, Side::Pbx, 3},
                                         {FaultPlan::Kind::UsbError, Side::Network, 4},
                                         {FaultPlan::Kind::DamagedChunk, Side::Pbx, 6.1}};
                                 }},
                      StreamCase{"Truncated", [](CapturePlan &plan) { plan.truncated = true; }},
                      StreamCase{"FixedLength",
                                 [](CapturePlan &plan) {
                                     // Twenty seconds reach well past the last seizure at 9.5 s,
                                     // and the seed replaces the 3 set by busyTrunk().
                                     plan.seconds = 20;
                                     plan.seed = 8;
                                 }}),
    byName);

TEST(CaptureStream, RefusesACallBeforeWhatIsWritten)
{
    // Declared before the stream, so it is destroyed after it and the file is no longer in use
    // when the folder is removed.
    ScratchFolder folder;
    CaptureStream stream(CapturePlan{}, folder / "capture.e1cap");
    stream.writeUntil(framesOf(2.0));
    CallPlan call;
    call.at = 1.5;
    EXPECT_THROW(stream.play(call), std::invalid_argument);
    // The limit itself is allowed: 2.0 s is frame 16000, the first one not yet written, while 1.5
    // s is frame 12000 and already gone. The refused call must also leave the stream usable.
    call.at = 2.0;
    EXPECT_NO_THROW(stream.play(call));
}

TEST(CaptureStream, AFileThatCannotBeCreatedIsAnError)
{
    ScratchFolder folder;
    // The folder "missing" is never made, so the file has no place to be created in.
    EXPECT_THROW(CaptureStream(CapturePlan{}, folder / "missing" / "capture.e1cap"),
                 CaptureWriteError);
}

TEST(WriterTimeline, KeepsEachLaneInTimeOrderAsThingsArePlaced)
{
    Timeline timeline;
    timeline.signal(4, Side::Pbx, 800, 0b0001);
    timeline.signal(4, Side::Pbx, 80, 0b0010);
    // The same frame as the first step: equal times keep the order in which they were placed, so
    // 0001 stays ahead of 0011.
    timeline.signal(4, Side::Pbx, 800, 0b0011);
    timeline.signal(4, Side::Pbx, 8, 0b0100);
    std::vector<std::pair<std::int64_t, int>> steps;
    for (const auto &step : timeline.lane(4, Side::Pbx).steps)
        steps.emplace_back(step.frame, step.abcd);
    const std::vector<std::pair<std::int64_t, int>> expected = {
        {8, 0b0100}, {80, 0b0010}, {800, 0b0001}, {800, 0b0011}};
    EXPECT_EQ(steps, expected);
    // The end is exclusive, one past the last step at frame 800.
    EXPECT_EQ(timeline.end(), 801);
}

// The timeline holds only what is still to be written.
TEST(WriterTimeline, WhatIsComposedLeavesTheTimeline)
{
    Timeline timeline;
    CallScripter scripter(timeline, CapturePlan{}.start, 1);
    CallPlan call;
    call.channel = 12;
    call.callerAudio = makeTone(1000, -15);
    const WrittenCall written = scripter.play(call);
    // The written end is an absolute time in microseconds. Less the start and divided by the 125
    // microseconds of a frame, it becomes a frame number: one second after the start is frame
    // 8000.
    const std::int64_t end = (written.end - CapturePlan{}.start) / kFrameMicros;

    FrameComposer network(timeline, Side::Network, {});
    FrameComposer pbx(timeline, Side::Pbx, {});
    // Frames are made a millisecond at a time, as the stream makes them.
    const auto composeUntil = [&](std::int64_t frame) {
        // One buffer serves both sides, since the bytes are thrown away and only what composing
        // does to the timeline matters.
        std::array<std::uint8_t, kFramesPerMs * kFrameBytes> frames;
        // Only the network side is asked for its position; the other keeps step because both
        // compose the same number of frames. The loop may pass the target by up to seven frames.
        while (network.nextFrame() < frame) {
            network.compose(frames);
            pbx.compose(frames);
        }
    };
    composeUntil(end / 2);
    // Halfway through the call it is enough that steps or clips remain on a side, not both. This
    // shows that the lanes had something to lose before they are found empty below.
    for (const Side side : {Side::Network, Side::Pbx})
        EXPECT_FALSE(timeline.lane(12, side).steps.empty() &&
                     timeline.lane(12, side).clips.empty());

    // A TS16 multiframe past the end, so that every channel's bits are read.
    composeUntil(end + kMultiframeFrames + kFramesPerMs);
    for (const Side side : {Side::Network, Side::Pbx}) {
        EXPECT_TRUE(timeline.lane(12, side).steps.empty());
        EXPECT_TRUE(timeline.lane(12, side).clips.empty());
    }
}

} // namespace
} // namespace e1::test
