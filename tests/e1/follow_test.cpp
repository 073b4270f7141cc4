#include "decodedcapture.h"

#include "e1/capture/capturereader.h"
#include "e1/decoder/trunkdecoder.h"
#include "e1/writer/capturewriter.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace e1::test {
namespace {

// Reads what the file holds now; returns when the reader meets its end.
void readAvailable(CaptureReader &reader, TrunkDecoder &decoder, CollectingSink &sink)
{
    for (;;) {
        const auto result = reader.next();
        if (result == CaptureReader::Result::End)
            return;
        if (result == CaptureReader::Result::Problem)
            sink.problems.push_back(reader.problem().message);
        else
            decoder.chunk(reader.chunk());
    }
}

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
    std::string error;
    auto reader = CaptureReader::open(growing, error);
    ASSERT_TRUE(reader) << error;
    reader->setFollow(true);
    CollectingSink sink;
    TrunkDecoder decoder({}, sink);
    const std::size_t pieces = 7;
    for (std::size_t piece = 0; piece < pieces; ++piece) {
        const std::size_t from = bytes.size() * piece / pieces + (piece ? 11 : 0);
        const std::size_t to =
            piece + 1 == pieces ? bytes.size() : bytes.size() * (piece + 1) / pieces + 11;
        out.write(bytes.data() + from, static_cast<std::streamsize>(to - from));
        out.flush();
        readAvailable(*reader, decoder, sink);
    }
    reader->stopFollowing();
    readAvailable(*reader, decoder, sink);
    decoder.finish();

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
