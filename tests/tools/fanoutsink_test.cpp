// SPDX-License-Identifier: Apache-2.0
#include "decodedcapture.h"
#include "fanoutsink.h"

#include "e1/decoder/capturedecoder.h"
#include "e1/writer/capturewriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

namespace e1decode {
namespace {

// The fan-out answers every callback of the decoder's interface, all of
// them pure: one added there and not forwarded leaves it abstract, and
// neither this nor e1decode builds.
static_assert(!std::is_abstract_v<FanoutSink>);

// Every report a sink is handed, in order, as a line of text. It too
// implements the whole interface, so a callback added there must be
// recorded here.
class RecordingSink final : public e1::DecoderReports
{
public:
    // The kind is a scoped enumeration and needs the cast to be printed. The value is printed as a
    // number too, so the digit '4' appears as 52.
    void event(const e1::Event &event) override
    {
        reports.push_back("event " + std::to_string(static_cast<int>(event.kind)) + " " +
                          std::to_string(event.channel) + " " + std::to_string(event.value) + " " +
                          event.text);
    }
    void callStarted(const calls::CallRecord &call) override
    {
        reports.push_back("callStarted " + std::to_string(call.channel));
    }
    // Adds the dialled number to the channel, which shows that the contents of the call record
    // reach the sink as well.
    void registerEnded(const calls::CallRecord &call) override
    {
        reports.push_back("registerEnded " + std::to_string(call.channel) + " " +
                          call.dialledNumber);
    }
    // The bytes are copied into the line, so the report stays valid after the caller's buffers are
    // gone. Network audio comes first: "ab cd" in the test below would read "cd ab" if the two
    // directions were swapped.
    void callAudio(const calls::CallRecord &call, std::span<const std::uint8_t> fromNetwork,
                   std::span<const std::uint8_t> fromPbx) override
    {
        reports.push_back("callAudio " + std::to_string(call.channel) + " " +
                          std::string(fromNetwork.begin(), fromNetwork.end()) + " " +
                          std::string(fromPbx.begin(), fromPbx.end()));
    }
    void callEnded(const calls::CallRecord &call) override
    {
        reports.push_back("callEnded " + std::to_string(call.channel));
    }

    // One list for all callbacks, so comparing two lists checks the order across kinds of report
    // as well as their contents.
    std::vector<std::string> reports;
};

TEST(FanoutSink, HandsEachReportToEverySinkInTheOrderTheyWereAdded)
{
    FanoutSink fanout;
    RecordingSink first;
    RecordingSink second;
    fanout.add(first);
    fanout.add(second);
    calls::CallRecord call;
    call.channel = 7;
    call.dialledNumber = "4002";
    const std::vector<std::uint8_t> network{'a', 'b'};
    const std::vector<std::uint8_t> pbx{'c', 'd'};

    e1::Event event;
    event.kind = e1::EventKind::Digit;
    event.channel = 7;
    event.value = '4';
    event.text = "digit";
    fanout.event(event);
    fanout.callStarted(call);
    fanout.registerEnded(call);
    fanout.callAudio(call, network, pbx);
    fanout.callEnded(call);

    // Digit has the value 1, hence "event 1", followed by channel 7 and character code 52. Each
    // sink has its own list, so a report that is dropped, doubled or out of order for either of
    // them breaks the equality.
    const std::vector<std::string> expected = {"event 1 7 52 digit", "callStarted 7",
                                               "registerEnded 7 4002", "callAudio 7 ab cd",
                                               "callEnded 7"};
    EXPECT_EQ(first.reports, expected);
    EXPECT_EQ(second.reports, expected);
}

TEST(FanoutSink, ASinkBehindItHearsADecodedCaptureAsTheDecoderTellsIt)
{
    e1::CapturePlan plan;
    e1::CallPlan call;
    call.channel = 12;
    call.at = 0.1;
    call.callingNumber = "33334444";
    plan.calls = {call};
    e1::test::ScratchFolder folder;
    const auto file = folder / "capture.e1cap";
    e1::writeCapture(plan, file);
    e1::DecoderOptions options;
    // Audio is asked for because the last check needs at least one callAudio report.
    options.audio = true;
    // Opens the file anew for each sink, so both decodings start from the same state. A failed
    // ASSERT leaves only this lambda, not the test; the sink's list then stays empty and the
    // checks below fail too.
    const auto decode = [&](e1::DecoderReports &sink) {
        std::string error;
        auto capture = e1::CaptureDecoder::open(file, options, sink, error);
        ASSERT_TRUE(capture) << error;
        capture->decode();
        capture->finish();
    };
    // This sink is attached to the decoder directly and gives the reference that the one behind
    // the fan-out must match.
    RecordingSink direct;
    decode(direct);
    FanoutSink fanout;
    RecordingSink behind;
    fanout.add(behind);
    decode(fanout);

    EXPECT_EQ(behind.reports, direct.reports);
    // Two empty lists would also be equal, so each kind of report must occur at least once in the
    // reference for the comparison to mean anything.
    for (const std::string callback :
         {"event ", "callStarted ", "registerEnded ", "callAudio ", "callEnded "}) {
        EXPECT_TRUE(std::ranges::any_of(direct.reports, [&](const std::string &report) {
            return report.starts_with(callback);
        })) << callback;
    }
}

} // namespace
} // namespace e1decode
