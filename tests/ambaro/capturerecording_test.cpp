// SPDX-License-Identifier: Apache-2.0
#include "capturefixture.h"
#include "casenames.h"
#include "deferredconsumer.h"
#include "wavreader.h"

#include "e1/writer/audiosource.h"
#include "model/codes.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <numbers>
#include <thread>

namespace ambaro::test {
namespace {

using wav::test::readWav;
using wav::test::WavFile;

// The caller and the called party each hold a tone of their own through
// the conversation, so that a recording shows whether it hears both.
constexpr double kCallerHz = 700;
constexpr double kCalledHz = 1300;
constexpr double kOtherHz = 2100;
// How closely a recording's length follows its start and stop: the decoder
// hands a call's sound over in runs of 1024 samples (128 ms).
constexpr double kLengthGrain = 0.15;

// The power of one frequency in samples, relative to full scale (Goertzel).
double levelAt(const std::vector<std::int16_t> &samples, double hz)
{
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * hz / 8000);
    double previous = 0, beforePrevious = 0;
    for (const std::int16_t sample : samples) {
        const double current = sample / 32768.0 + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    const double power = previous * previous + beforePrevious * beforePrevious -
                         coefficient * previous * beforePrevious;
    return std::sqrt(power) / static_cast<double>(samples.size());
}

class CaptureRecording : public CaptureFixture
{
public:
    // A conversation of hold seconds on channel 1, answered at answer_
    // seconds into the capture and cleared at clear_.
    void SetUp() override
    {
        plan_.calls = {plannedCall(1, calls::Direction::Incoming, 0.2)};
        plan_.calls[0].holdSeconds = 4;
        plan_.calls[0].callerAudio = e1::makeTone(kCallerHz, -15);
        plan_.calls[0].calledAudio = e1::makeTone(kCalledHz, -15);
        createWithCaptures({writeCapture(plan_, "talk.e1cap")});
        answer_ = secondsInto(plan_, *written[0].answer);
        clear_ = secondsInto(plan_, written[0].clear);
    }

    std::u16string pathOf(const std::string &name)
    {
        const std::string path = (folder() / name).string();
        return std::u16string(path.begin(), path.end());
    }

    e1::CapturePlan plan_;
    double answer_ = 0;
    double clear_ = 0;
};

TEST_F(CaptureRecording, HoldsTheCallsRealSoundBothDirectionsMixedInAValidWav)
{
    replay(answer_ + 0.1);
    ASSERT_EQ(code(call(dispid::RecordFile, 1, pathOf("call.wav"), u"")), 0);
    advance(2);
    advance(0.6);
    // While it records, the header follows what is on disk at most half a
    // second behind: a process killed now leaves a playable file.
    const WavFile running = readWav(folder() / "call.wav");
    EXPECT_EQ(running.riffSize + 8, running.dataOffset + running.dataSize);
    EXPECT_LE(running.dataOffset + running.dataSize, running.fileSize);
    EXPECT_GT(running.seconds(), 2.0 - kLengthGrain);

    advance(clear_ - answer_ - 2.9);
    ASSERT_EQ(code(call(dispid::StopRecordFile, 1)), 0);
    const WavFile wav = readWav(folder() / "call.wav");
    EXPECT_EQ(wav.formatTag, 1);
    EXPECT_EQ(wav.sampleRate, 8000u);
    EXPECT_EQ(wav.riffSize + 8, wav.fileSize);
    // From the recording's start to its stop, as decoded from the capture.
    EXPECT_NEAR(wav.seconds(), clear_ - answer_ - 0.3, kLengthGrain);
    ASSERT_GT(wav.pcm.size(), 8000u);
    const std::vector<std::int16_t> middle(wav.pcm.begin() + 2000, wav.pcm.end() - 2000);
    const double caller = levelAt(middle, kCallerHz);
    const double called = levelAt(middle, kCalledHz);
    const double other = levelAt(middle, kOtherHz);
    EXPECT_GT(caller, 20 * other) << "the caller is heard";
    EXPECT_GT(called, 20 * other) << "the called party is heard";
}

// Both ports of a channel may record it; one stopping leaves the other's
// sound going.
TEST_F(CaptureRecording, EachPortOfTheChannelRecordsUntilItsOwnStop)
{
    replay(answer_ + 0.1);
    ASSERT_EQ(code(call(dispid::CreateLogger, 31, 1)), 0);
    ASSERT_EQ(code(call(dispid::RecordFile, 1, pathOf("first.wav"), u"")), 0);
    ASSERT_EQ(code(call(dispid::RecordFile, 31, pathOf("second.wav"), u"")), 0);
    advance(1);
    ASSERT_EQ(code(call(dispid::StopRecordFile, 1)), 0);
    advance(1.5);
    ASSERT_EQ(code(call(dispid::StopRecordFile, 31)), 0);
    EXPECT_NEAR(readWav(folder() / "first.wav").seconds(), 1.0, kLengthGrain);
    EXPECT_NEAR(readWav(folder() / "second.wav").seconds(), 2.5, kLengthGrain);
}

// Two calls, one after the other on channel 1, each with tones of its own.
// The replay decodes ahead of the events it holds for a program that is
// behind: a logger armed meanwhile, before its call's answer is raised,
// records that call whole from its answer, sound decoded before the arming
// included.
TEST_F(CaptureRecording, ALoggerArmedWhileItsCallWaitsRecordsTheCallFromItsAnswer)
{
    DeferredConsumer late(*control);
    enableDriver();
    // The other span's logger hears the register: events the program
    // leaves waiting.
    ASSERT_EQ(code(call(dispid::CreateLogger, 31, 1)), 0);
    clock->advance(clear_ + 1);
    EXPECT_FALSE(control->settleModel()) << "the model holds for the program";
    ASSERT_EQ(code(call(dispid::CreateLogger, 1, 1)), 0);

    // Events reach the program from the library's thread: it handles what
    // has come, for as long as a busy machine may take.
    bool stopped = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!stopped && std::chrono::steady_clock::now() < deadline) {
        const auto handled = late.handleAll([&](const std::string &line) {
            if (line == "LS 1 22") {
                EXPECT_EQ(code(call(dispid::RecordFile, 1, pathOf("call.wav"), u"")), 0);
            }
            if (line == "LS 1 23") {
                EXPECT_EQ(code(call(dispid::StopRecordFile, 1)), 0);
                stopped = true;
            }
        });
        control->settleModel();
        if (handled.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(stopped);
    EXPECT_NEAR(readWav(folder() / "call.wav").seconds(), clear_ - answer_, kLengthGrain);
}

constexpr double kSecondCallerHz = 500;
constexpr double kSecondCalledHz = 1700;

// A program far behind the library: it handles the events of a replay
// only once the whole capture has been raised (and its sound decoded), as
// a busy window at a high speed, and records port 1 from each line ready
// to the line off that follows, as the window does.
class LateConsumer : public CaptureFixture
{
public:
    void SetUp() override
    {
        plan_.calls = {plannedCall(1, calls::Direction::Incoming, 0.2),
                       plannedCall(1, calls::Direction::Incoming, 9)};
        plan_.calls[0].holdSeconds = 3;
        plan_.calls[0].callerAudio = e1::makeTone(kCallerHz, -15);
        plan_.calls[0].calledAudio = e1::makeTone(kCalledHz, -15);
        plan_.calls[1].holdSeconds = 4;
        plan_.calls[1].callerAudio = e1::makeTone(kSecondCallerHz, -15);
        plan_.calls[1].calledAudio = e1::makeTone(kSecondCalledHz, -15);
        // At speed 100 the whole capture is within the lag a replay allows
        // its consumer.
        createWithCaptures({writeCapture(plan_, "two.e1cap")}, R"("speed": 100, )");
        for (const e1::WrittenCall &call : written)
            spans_.push_back(secondsInto(plan_, call.clear) - secondsInto(plan_, *call.answer));
        enableDriver();
        ASSERT_EQ(code(call(dispid::CreateLogger, 1, 1)), 0);
        takeEvents();
    }

    // What was handed over; handled is empty for a sink that handles an
    // event by returning.
    void hand(int dispid, std::vector<Variant> args, EventHandled handled)
    {
        std::lock_guard lock(mutex_);
        inbox_.push_back({Event{dispid, std::move(args), false}, std::move(handled)});
        arrived_.notify_all();
    }

    // Waits until what was handed over satisfies ready (given its lines),
    // then handles all of it in order.
    void handleOnce(const std::function<bool(const std::vector<std::string> &)> &ready)
    {
        std::vector<Handed> inbox;
        {
            std::unique_lock lock(mutex_);
            arrived_.wait(lock, [&] {
                std::vector<std::string> lines;
                for (const Handed &each : inbox_)
                    lines.push_back(describe(each.event));
                return ready(lines);
            });
            inbox = std::exchange(inbox_, {});
        }
        for (Handed &each : inbox) {
            handle(describe(each.event));
            if (each.handled)
                each.handled();
        }
    }
    // Once the capture's end (its loss of signal) has been handed over.
    void handleAllOfTheCapture()
    {
        handleOnce([](const std::vector<std::string> &lines) {
            return std::ranges::count(lines, "AL 1 0 16 1") > 0;
        });
    }
    // What has been handed over so far.
    void handleWhatCame()
    {
        handleOnce([](const std::vector<std::string> &) { return true; });
    }

    void handle(const std::string &event)
    {
        seen_.push_back(event);
        if (event == "LS 1 22") {
            recordings_.push_back(folder() /
                                  ("call" + std::to_string(recordings_.size()) + ".wav"));
            const std::string path = recordings_.back().string();
            EXPECT_EQ(
                code(call(dispid::RecordFile, 1, std::u16string(path.begin(), path.end()), u"")),
                0);
        }
        if (event == "LS 1 23")
            stopCodes_.push_back(code(call(dispid::StopRecordFile, 1)));
    }

    // The events the program has handled, and the stops of its recordings.
    std::vector<std::string> stops() const { return valuesOf(seen_, "RE", 1); }

    e1::CapturePlan plan_;
    std::vector<double> spans_; // each call's, from line ready to line off
    std::vector<std::filesystem::path> recordings_;
    std::vector<std::int16_t> stopCodes_;
    std::vector<std::string> seen_;

private:
    struct Handed
    {
        Event event;
        EventHandled handled;
    };
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Handed> inbox_;
};

// A program that tells the control when it has handled each event (as
// the window does): each recording holds its own call, from line ready to
// line off, however far the library has gone meanwhile.
TEST_F(LateConsumer, WhoSaysWhenItHandledAnEventRecordsEachCallWhole)
{
    control->adviseDeferred([this](int dispid, std::vector<Variant> args, EventHandled handled) {
        hand(dispid, std::move(args), std::move(handled));
    });
    clock->advance(0.3);
    control->settleModel();
    handleAllOfTheCapture();
    while (stops().size() < 2)
        handleOnce([](const std::vector<std::string> &lines) { return !lines.empty(); });

    ASSERT_EQ(recordings_.size(), 2u);
    EXPECT_EQ(stopCodes_, (std::vector<std::int16_t>{code::Ok, code::Ok}));
    EXPECT_EQ(stops(), (std::vector<std::string>{"0", "0"}));
    const std::vector<std::pair<double, double>> tones = {{kCallerHz, kCalledHz},
                                                          {kSecondCallerHz, kSecondCalledHz}};
    for (std::size_t i = 0; i < 2; ++i) {
        const WavFile wav = readWav(recordings_[i]);
        EXPECT_NEAR(wav.seconds(), spans_[i], kLengthGrain) << "call " << i;
        ASSERT_GT(wav.pcm.size(), 4000u) << "call " << i;
        const std::vector<std::int16_t> middle(wav.pcm.begin() + 800, wav.pcm.end() - 800);
        const auto &[own, ownToo] = tones[i];
        const auto &[other, otherToo] = tones[1 - i];
        EXPECT_GT(levelAt(middle, own), 20 * levelAt(middle, other)) << "call " << i;
        EXPECT_GT(levelAt(middle, ownToo), 20 * levelAt(middle, otherToo)) << "call " << i;
    }
}

// A program whose sink returns before it handles the event: by then the
// calls are over, and each recording says it holds nothing of its call
// rather than leave an empty file, or one of another call.
TEST_F(LateConsumer, WhoHandlesEventsAfterTheSinkReturnedIsToldTheCallWasNotHeard)
{
    control->advise(
        [this](int dispid, std::vector<Variant> args) { hand(dispid, std::move(args), {}); });
    clock->advance(0.3);
    control->settle();
    handleAllOfTheCapture();
    control->settle();
    handleWhatCame();

    ASSERT_EQ(recordings_.size(), 2u);
    EXPECT_EQ(stopCodes_, (std::vector<std::int16_t>{code::NotRecording, code::NotRecording}));
    EXPECT_EQ(stops(), (std::vector<std::string>{"3", "3"}));
    EXPECT_EQ(std::ranges::count(seen_, "ER 1 106"), 2);
    for (const auto &recording : recordings_)
        EXPECT_FALSE(std::filesystem::exists(recording)) << recording;
}

// The port's record format is the file's.
struct FormatCase
{
    int format;
    int formatTag;
    int bitsPerSample;
};

class CaptureRecordFormat : public CaptureRecording,
                            public ::testing::WithParamInterface<FormatCase>
{
};

TEST_P(CaptureRecordFormat, IsTheFilesFormat)
{
    const FormatCase &c = GetParam();
    replay(answer_ + 0.1);
    ASSERT_EQ(code(call(dispid::SetRecordFormat, 1, c.format)), 0);
    ASSERT_EQ(code(call(dispid::RecordFile, 1, pathOf("call.wav"), u"")), 0);
    advance(1);
    ASSERT_EQ(code(call(dispid::StopRecordFile, 1)), 0);
    const WavFile wav = readWav(folder() / "call.wav");
    EXPECT_EQ(wav.formatTag, c.formatTag);
    EXPECT_EQ(wav.bitsPerSample, c.bitsPerSample);
    EXPECT_NEAR(wav.seconds(), 1.0, kLengthGrain);
}

INSTANTIATE_TEST_SUITE_P(Formats, CaptureRecordFormat,
                         ::testing::Values(FormatCase{1, 6, 8}, FormatCase{2, 1, 16},
                                           FormatCase{3, 7, 8}),
                         [](const auto &info) { return "Format" + numberName(info.param.format); });

} // namespace
} // namespace ambaro::test
