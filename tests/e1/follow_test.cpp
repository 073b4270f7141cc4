// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "decodedcapture.h"

#include "filebytes.h"

#include "e1/decoder/capturedecoder.h"
#include "e1/writer/capturewriter.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace e1::test {
namespace {

// Decodes capture files that change while they are being read, and checks the calls, problems and
// events that result. This first test feeds a finished capture to a following decoder in seven
// pieces and compares the outcome with decoding the whole file at once. The parameterized test
// truncates, replaces or deletes the followed file and expects one report, then the calls of both
// recordings. In both, following is set before the first decode(), each later decode() takes up
// what has changed, and the run ends with stopFollowing(), a last decode() and finish().
TEST(Follow, AFileDecodedAsItGrowsGivesTheSameCallsAsTheWholeFile)
{
    CapturePlan plan;
    for (int channel : {3, 18}) {
        CallPlan call;
        call.channel = channel;
        call.at = 0.1 * channel;
        call.callingNumber = "1133" + std::to_string(channel);
        call.dialledNumber = "20" + std::to_string(channel);
        call.ringSeconds = 0.3;
        call.holdSeconds = 1;
        plan.calls.push_back(call);
    }
    ScratchFolder folder;
    const auto whole = folder / "whole.e1cap";
    writeCapture(plan, whole);
    std::ifstream in(whole, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};

    // The recorder writes in pieces that end anywhere, even inside a header.
    const auto growing = folder / "growing.e1cap";
    // The stream is opened before the decoder, so the file exists but is still empty when open()
    // is called on it.
    std::ofstream out(growing, std::ios::binary);
    CollectingSink sink;
    std::string error;
    auto capture = CaptureDecoder::open(growing, {}, sink, error);
    ASSERT_TRUE(capture) << error;
    capture->setFollow(true);
    capture->onProblem(
        [&](const ReadProblem &problem) { sink.problems.push_back(problem.message); });
    const std::size_t pieces = 7;
    for (std::size_t piece = 0; piece < pieces; ++piece) {
        // Cuts are shifted by 11 bytes from even sevenths, and each piece starts where the last
        // one ended. For 700 bytes the pieces are 0 to 111, 111 to 211 and so on up to 611 to 700.
        // The capture must not be tiny: at 70 bytes the last piece would start at 71, past the
        // end.
        const std::size_t from = bytes.size() * piece / pieces + (piece ? 11 : 0);
        const std::size_t to =
            piece + 1 == pieces ? bytes.size() : bytes.size() * (piece + 1) / pieces + 11;
        out.write(bytes.data() + from, static_cast<std::streamsize>(to - from));
        // Without the flush the bytes could stay in the stream's buffer, and decode() would not
        // see this piece.
        out.flush();
        capture->decode();
    }
    capture->stopFollowing();
    capture->decode();
    capture->finish();

    const auto expected = decodeFile(whole);
    EXPECT_TRUE(sink.problems.empty());
    ASSERT_EQ(sink.calls.size(), expected.calls.size());
    // Guards against two empty lists passing as equal.
    ASSERT_EQ(sink.calls.size(), 2u);
    for (std::size_t i = 0; i < sink.calls.size(); ++i) {
        EXPECT_EQ(sink.calls[i].dialledNumber, expected.calls[i].dialledNumber);
        EXPECT_EQ(sink.calls[i].callingNumber, expected.calls[i].callingNumber);
        // Times are compared exactly: where a piece happens to end must not shift them.
        EXPECT_EQ(sink.calls[i].seizure, expected.calls[i].seizure);
        EXPECT_EQ(sink.calls[i].end, expected.calls[i].end);
    }
    EXPECT_EQ(sink.events.size(), expected.events.size());
}

// What becomes of a followed file, as tail -F sees it: the recorder starts
// again into the same file (truncating it), a new recording is moved onto
// its name, or the file is deleted and a new one appears later.
enum class Change { Truncated, Replaced, Deleted };

struct ChangeCase
{
    std::string name;
    Change change;
    // The report, after the file's name, with the offset read so far for %.
    std::string report;
};

class FollowedFileChange : public ::testing::TestWithParam<ChangeCase>
{
};

// The call always starts 0.1 s into its capture, so two plans whose starts lie 60 s apart have
// seizures 60 s apart too.
CapturePlan oneCall(int channel, const std::string &dialled, CaptureTime start)
{
    CallPlan call;
    call.channel = channel;
    call.at = 0.1;
    call.callingNumber = "4433";
    call.dialledNumber = dialled;
    call.ringSeconds = 0.2;
    call.holdSeconds = 0.5;
    CapturePlan plan;
    plan.start = start;
    plan.calls = {call};
    return plan;
}

TEST_P(FollowedFileChange, IsReportedOnceAndTheNewFileReadFromItsStart)
{
    ScratchFolder folder;
    const auto file = folder / "trunk.e1cap";
    const auto later = folder / "later.e1cap";
    const CapturePlan first = oneCall(3, "301", CapturePlan{}.start);
    writeCapture(first, file);
    // The recorder starts again a minute later.
    writeCapture(oneCall(9, "902", first.start + calls::seconds(60)), later);

    CollectingSink sink;
    std::string error;
    auto capture = CaptureDecoder::open(file, {}, sink, error);
    ASSERT_TRUE(capture) << error;
    capture->setFollow(true);
    capture->onProblem(
        [&](const ReadProblem &problem) { sink.problems.push_back(problem.message); });
    capture->decode();
    // The whole file has been read by now, so its size is the offset the report must give. It has
    // to be taken before the change below alters or removes the file.
    const auto read = std::filesystem::file_size(file);
    switch (GetParam().change) {
    case Change::Truncated: {
        std::filesystem::resize_file(file, 0);
        // Lets the decoder look while the file is empty. Without this call it would look again
        // only once the file had grown back.
        capture->decode();
        const std::string bytes = fileBytes(later);
        // Append mode adds to the same file. The temporary stream closes at the end of the
        // statement, so the bytes are written before the next decode().
        std::ofstream(file, std::ios::binary | std::ios::app).write(bytes.data(), bytes.size());
        break;
    }
    case Change::Replaced:
        std::filesystem::rename(later, file);
        break;
    case Change::Deleted:
        std::filesystem::remove(file);
        // Several looks at a missing file must still give a single report, as the exact comparison
        // of the problems below demands.
        for (int look = 0; look < 3; ++look)
            capture->decode();
        std::filesystem::rename(later, file);
        break;
    }
    capture->decode();
    capture->stopFollowing();
    capture->decode();
    capture->finish();

    std::string report = GetParam().report;
    report.replace(report.find('%'), 1, std::to_string(read));
    EXPECT_EQ(sink.problems, std::vector<std::string>{file.string() + ": " + report});
    ASSERT_EQ(sink.calls.size(), 2u);
    EXPECT_EQ(sink.calls[0].dialledNumber, "301");
    // Different channels and numbers in the two recordings show that the second record comes from
    // the new file and is not the first one read again.
    EXPECT_EQ(sink.calls[1].dialledNumber, "902");
    // Each dated by its own file's clock.
    EXPECT_LT(std::abs(sink.calls[1].seizure - sink.calls[0].seizure - calls::seconds(60)),
              calls::milliseconds(10));
    const auto errors = eventsOf(sink.events, EventKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].value, error::CaptureFileChanged);
    // The frames of the new file are a gap, not a fault of the line.
    EXPECT_TRUE(eventsOf(sink.events, EventKind::Alarm).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FollowedFileChange,
    ::testing::Values(ChangeCase{"Truncated", Change::Truncated,
                                 "truncated at offset %; read again from its start"},
                      ChangeCase{"Replaced", Change::Replaced,
                                 "replaced at offset %; the new file is read from its start"},
                      ChangeCase{"Deleted", Change::Deleted,
                                 "deleted at offset %; waiting for it to appear again"}),
    byName);

} // namespace
} // namespace e1::test
