// SPDX-License-Identifier: Apache-2.0
#include "decodedcapture.h"

#include "capture/tracerreader.h"
#include "e1/writer/capturewriter.h"
#include "framing/crc4.h"
#include "framing/timeslotzero.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace e1::test {
namespace {

using Frame = std::vector<std::uint8_t>;

// Collects endpoint A's frames in file order, cut into 32-byte pieces. Reading stops at the first
// result other than Frames, and a file that cannot be opened gives an empty list, so the tests
// check that they got enough.
std::vector<Frame> networkFrames(const std::filesystem::path &file)
{
    std::string error;
    auto reader = TracerReader::open(file, error);
    std::vector<Frame> frames;
    while (reader && reader->next() == TracerReader::Result::Frames) {
        const Chunk &chunk = reader->chunk();
        if (chunk.endpoint != capture::kEndpointA)
            continue;
        for (int i = 0; i < chunk.frameCount(); ++i)
            frames.emplace_back(chunk.frames.begin() + i * kFrameBytes,
                                chunk.frames.begin() + (i + 1) * kFrameBytes);
    }
    return frames;
}

int siBit(const Frame &frame)
{
    return frame[0] >> 7;
}

// The first frame of a CRC-4 multiframe: its odd frames' Si bits start 001011.
std::optional<std::size_t> multiframeStart(const std::vector<Frame> &frames)
{
    static const int kWord[] = {0, 0, 1, 0, 1, 1};
    for (std::size_t start = 0; start + 16 <= frames.size(); ++start) {
        // Even frames carry the alignment word, so this rules out odd starts before the Si bits of
        // frames start + 1, 3, 5, 7, 9 and 11 are compared.
        bool found = ts0::isAlignmentWord(frames[start][0]);
        for (int i = 0; found && i < 6; ++i)
            found = siBit(frames[start + 1 + 2 * static_cast<std::size_t>(i)]) == kWord[i];
        if (found)
            return start;
    }
    return std::nullopt;
}

TEST(WriterFraming, EachSubmultiframesCrc4ArrivesInTheNext)
{
    CapturePlan plan;
    plan.seconds = 0.2;
    CallPlan call;
    call.at = 0.01;
    call.callerAudio = makeTone(1000, -10);
    plan.calls = {call};
    ScratchFolder folder;
    writeCapture(plan, folder / "capture.e1cap");
    const auto frames = networkFrames(folder / "capture.e1cap");
    const auto start = multiframeStart(frames);
    ASSERT_TRUE(start);

    int checked = 0;
    // Steps by one submultiframe of 8 frames but needs 16 in the list, because the checksum of
    // frames 0 to 7 travels in frames 8, 10, 12 and 14.
    for (std::size_t smf = *start; smf + 16 <= frames.size(); smf += 8) {
        Crc4 crc;
        for (std::size_t f = smf; f < smf + 8; ++f) {
            // CRC-4 counts its own bits as zero. They sit in the even frames' Si position, so byte
            // 0 is masked there and taken whole in odd frames.
            crc.add((f - smf) % 2 == 0 ? frames[f][0] & ts0::kAlignmentMask : frames[f][0]);
            for (int i = 1; i < kFrameBytes; ++i)
                crc.add(frames[f][static_cast<std::size_t>(i)]);
        }
        // The first bit to arrive is the highest: 1, 0, 1, 1 gives 11.
        int sent = 0;
        for (std::size_t c = 0; c < 4; ++c)
            sent = sent << 1 | siBit(frames[smf + 8 + 2 * c]);
        EXPECT_EQ(sent, crc.value()) << "submultiframe at frame " << smf;
        ++checked;
    }
    // At 8000 frames a second, 0.2 s holds about 200 submultiframes; the bound keeps the test from
    // passing on a handful.
    EXPECT_GT(checked, 150);
}

TEST(WriterFraming, Timeslot16CarriesTheMultiframeWordAndIdleChannels)
{
    CapturePlan plan;
    plan.seconds = 0.05;
    ScratchFolder folder;
    writeCapture(plan, folder / "capture.e1cap");
    const auto frames = networkFrames(folder / "capture.e1cap");
    ASSERT_GT(frames.size(), 32u);
    int words = 0;
    for (const Frame &frame : frames) {
        if (frame[16] == 0x0B)
            ++words;
        else
            EXPECT_EQ(frame[16], 0x99);
        EXPECT_EQ(frame[5], kIdleALaw);
    }
    // One frame in 16 carries the word: 0.05 s is 400 frames, so 25 words.
    EXPECT_EQ(words, static_cast<int>(frames.size() / 16));
}

} // namespace
} // namespace e1::test
