// SPDX-License-Identifier: Apache-2.0
#include "decodedcapture.h"

#include "capture/chunkwriter.h"
#include "e1/decoder/capturedecoder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <vector>

namespace e1::test {
namespace {

// Writes small captures with ChunkWriter, decodes them with CaptureDecoder and checks both the
// events in a CollectingSink and the reason decode gives for stopping. A Pass limits one call of
// decode by time, by number of items or by a cancel flag, and a later call goes on where the last
// one stopped. Opening succeeds even for a file that is no capture; such trouble shows up during
// decode, through failure() and the problem callback.
constexpr CaptureTime kTime = 1'796'549'400'000'000;

// A capture of USB errors a millisecond apart: each becomes an error event
// at its own time, so what the decoder was handed shows in the sink.
class CaptureDecoderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto writer = ChunkWriter::create(file_);
        ASSERT_TRUE(writer);
        // Times are in microseconds, so the three errors lie at 0, 1000 and 2000 from kTime, the
        // numbers that decoded() returns.
        for (int i = 0; i < 3; ++i)
            writer->writeUsbError(kTime + i * 1000, capture::kEndpointA);
    }

    std::unique_ptr<CaptureDecoder> open()
    {
        std::string error;
        auto capture = CaptureDecoder::open(file_, {}, sink_, error);
        // Not an ASSERT: gtest's fatal checks return without a value, which a function with a
        // result can't do.
        EXPECT_TRUE(capture) << error;
        return capture;
    }

    // The capture times of the gaps decoded so far, from the first.
    std::vector<CaptureTime> decoded() const
    {
        // The sink keeps the events of earlier passes, so this list grows from pass to pass and
        // expected lists must repeat what came before.
        std::vector<CaptureTime> times;
        for (const Event &event : eventsOf(sink_.events, EventKind::Error))
            times.push_back(event.time - kTime);
        return times;
    }

    // The order matters: file_ is built from folder_, so folder_ must be declared first.
    ScratchFolder folder_;
    std::filesystem::path file_ = folder_ / "capture.e1cap";
    CollectingSink sink_;
};

TEST_F(CaptureDecoderTest, ABlockNotYetDueWaitsForThePassThatReachesIt)
{
    auto capture = open();
    // Reads the first block but holds it back: its time is known while the sink is still empty.
    capture->readAhead();
    EXPECT_EQ(decoded(), (std::vector<CaptureTime>{}));
    EXPECT_EQ(capture->firstTime(), kTime);

    CaptureDecoder::Pass pass;
    // Counted from the capture's first time and inclusive, so the error at exactly 1000 is
    // decoded.
    pass.upTo = 1000;
    EXPECT_EQ(capture->decode(pass), CaptureDecoder::Stop::NotDue);
    EXPECT_EQ(decoded(), (std::vector<CaptureTime>{0, 1000}));
    // One microsecond short of the third error, which must stay held and not be lost.
    pass.upTo = 1999;
    EXPECT_EQ(capture->decode(pass), CaptureDecoder::Stop::NotDue);
    EXPECT_EQ(decoded(), (std::vector<CaptureTime>{0, 1000}));
    // With the last block due, the pass runs on to the end of the file and reports End instead of
    // NotDue.
    pass.upTo = 2000;
    EXPECT_EQ(capture->decode(pass), CaptureDecoder::Stop::End);
    EXPECT_EQ(decoded(), (std::vector<CaptureTime>{0, 1000, 2000}));
    EXPECT_EQ(capture->itemsRead(), 3u);
    EXPECT_EQ(capture->latestTime(), kTime + 2000);
}

TEST_F(CaptureDecoderTest, APassTakesAtMostItsItems)
{
    auto capture = open();
    CaptureDecoder::Pass pass;
    pass.maxItems = 2;
    EXPECT_EQ(capture->decode(pass), CaptureDecoder::Stop::PassFull);
    EXPECT_EQ(decoded(), (std::vector<CaptureTime>{0, 1000}));
    // The limit counts per pass: the same Pass used again has room for two items, finds one and
    // reaches the end.
    EXPECT_EQ(capture->decode(pass), CaptureDecoder::Stop::End);
    EXPECT_EQ(decoded(), (std::vector<CaptureTime>{0, 1000, 2000}));
}

// A decoder of the same file opened where an earlier one stood after a
// pass goes on from there; bytes there that begin no record refuse it.
TEST_F(CaptureDecoderTest, DecodesFromWhereAnEarlierPassEnded)
{
    std::uint64_t position = 0;
    {
        auto earlier = open();
        CaptureDecoder::Pass pass;
        pass.maxItems = 1;
        EXPECT_EQ(earlier->decode(pass), CaptureDecoder::Stop::PassFull);
        position = earlier->position();
    }
    // Both decoders write to this sink. Without the reset, the list would still start with the 0
    // of the earlier pass.
    sink_ = {};
    std::string error;
    auto later = CaptureDecoder::open(file_, {}, sink_, error, position);
    ASSERT_TRUE(later) << error;
    EXPECT_EQ(later->decode(), CaptureDecoder::Stop::End);
    EXPECT_FALSE(later->failure());
    EXPECT_EQ(decoded(), (std::vector<CaptureTime>{1000, 2000}));
    EXPECT_EQ(later->position(), std::filesystem::file_size(file_));

    // One byte into a record. Opening doesn't look at the bytes there, so the refusal is expected
    // after decode.
    auto inside = CaptureDecoder::open(file_, {}, sink_, error, position + 1);
    ASSERT_TRUE(inside) << error;
    inside->decode();
    ASSERT_TRUE(inside->failure());
    EXPECT_EQ(inside->failure()->kind, ReadProblem::Kind::NotACapture);
}

TEST_F(CaptureDecoderTest, ACancelledPassReadsNothingMore)
{
    auto capture = open();
    // Set before the pass starts, so not even the first item may be read.
    const std::atomic<bool> cancelled = true;
    CaptureDecoder::Pass pass;
    pass.cancelled = &cancelled;
    EXPECT_EQ(capture->decode(pass), CaptureDecoder::Stop::Cancelled);
    EXPECT_EQ(capture->itemsRead(), 0u);
    EXPECT_EQ(decoded(), (std::vector<CaptureTime>{}));
}

TEST(CaptureDecoder, AFileThatIsNotACaptureIsReportedAndFailsIt)
{
    ScratchFolder folder;
    const auto file = folder / "notes.txt";
    std::ofstream(file) << "not a capture, only some words\n";
    CollectingSink sink;
    std::string error;
    auto capture = CaptureDecoder::open(file, {}, sink, error);
    ASSERT_TRUE(capture) << error;
    capture->onProblem(
        [&](const ReadProblem &problem) { sink.problems.push_back(problem.message); });
    // The stop reason is End here as for a good file; failure() is what tells them apart.
    EXPECT_EQ(capture->decode(), CaptureDecoder::Stop::End);

    const std::string message =
        file.string() + ": not an e1-tracer capture (no chunk header) at offset 0";
    ASSERT_TRUE(capture->failure());
    EXPECT_EQ(capture->failure()->kind, ReadProblem::Kind::NotACapture);
    EXPECT_EQ(sink.problems, std::vector<std::string>{message});
    // The same message must arrive twice, through the callback and as the text of an error event.
    const auto errors = eventsOf(sink.events, EventKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].value, error::DamagedCapture);
    EXPECT_EQ(errors[0].text, message);
}

TEST(CaptureDecoder, DamageIsReportedWithoutFailingTheFile)
{
    ScratchFolder folder;
    const auto file = folder / "capture.e1cap";
    {
        auto writer = ChunkWriter::create(file);
        writer->writeUsbError(kTime, capture::kEndpointA);
        // The first USB error is a bare header of 23 bytes (magic 4, seconds 8, microseconds 8,
        // length 2, endpoint 1), so the damage begins at offset 23. The 30 bytes are reported as
        // one problem.
        writer->writeRaw(std::vector<std::uint8_t>(30, 0xFF));
        writer->writeUsbError(kTime + 1000, capture::kEndpointA);
    }
    CollectingSink sink;
    std::string error;
    auto capture = CaptureDecoder::open(file, {}, sink, error);
    ASSERT_TRUE(capture) << error;
    capture->onProblem(
        [&](const ReadProblem &problem) { sink.problems.push_back(problem.message); });
    capture->decode();

    EXPECT_FALSE(capture->failure());
    EXPECT_EQ(sink.problems,
              std::vector<std::string>{file.string() + ": damaged chunk at offset 23"});
    // The two USB errors and one item for the damage between them: reading went on after it.
    EXPECT_EQ(capture->itemsRead(), 3u);
}

} // namespace
} // namespace e1::test
