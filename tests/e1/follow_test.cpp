#include "decodedcapture.h"

#include "e1/decoder/capturedecoder.h"
#include "e1/writer/capturewriter.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace e1::test {
namespace {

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
        const std::size_t from = bytes.size() * piece / pieces + (piece ? 11 : 0);
        const std::size_t to =
            piece + 1 == pieces ? bytes.size() : bytes.size() * (piece + 1) / pieces + 11;
        out.write(bytes.data() + from, static_cast<std::streamsize>(to - from));
        out.flush();
        capture->decode();
    }
    capture->stopFollowing();
    capture->decode();
    capture->finish();

    const auto expected = decodeFile(whole);
    EXPECT_TRUE(sink.problems.empty());
    ASSERT_EQ(sink.calls.size(), expected.calls.size());
    ASSERT_EQ(sink.calls.size(), 2u);
    for (std::size_t i = 0; i < sink.calls.size(); ++i) {
        EXPECT_EQ(sink.calls[i].dialledNumber, expected.calls[i].dialledNumber);
        EXPECT_EQ(sink.calls[i].callingNumber, expected.calls[i].callingNumber);
        EXPECT_EQ(sink.calls[i].seizure, expected.calls[i].seizure);
        EXPECT_EQ(sink.calls[i].end, expected.calls[i].end);
    }
    EXPECT_EQ(sink.events.size(), expected.events.size());
}

} // namespace
} // namespace e1::test
