// SPDX-License-Identifier: Apache-2.0
#include "capturefixture.h"
#include "casenames.h"
#include "wavreader.h"

#include "e1/writer/audiosource.h"

#include <cmath>
#include <numbers>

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
