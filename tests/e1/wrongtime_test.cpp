// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "decodedcapture.h"

#include "capture/chunk.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

namespace e1::test {
namespace {

// Writes captures in which some chunk headers carry a false time and checks that decoding is not
// led astray. A case's faults are added to a plan of twenty calls, which is written and decoded;
// the calls must keep the times the writer gave them, within a tolerance, and the fault must be
// reported once. The offset in that report is followed back into the file to confirm that the
// stamp there is false. The last test is the counterpart: when frames are missing on both sides,
// the jump in time must be accepted.
constexpr double kYear = 365.0 * 24 * 3600;
// Calls are decoded within a few multiframes of when the writer placed them.
constexpr CaptureTime kCallTolerance = calls::milliseconds(60);

// Twenty answered calls, one after another on channels 1 to 20, each
// talking across the middle of the capture.
CapturePlan twentyCalls()
{
    CapturePlan plan;
    for (int i = 0; i < 20; ++i) {
        CallPlan call;
        call.channel = i + 1;
        call.direction = i % 2 ? calls::Direction::Outgoing : calls::Direction::Incoming;
        // Starts run from 0.1 s to 5.8 s, 0.3 s apart, and a call lasts over 2.5 s, so several
        // overlap when the faults strike at 2 to 4 s.
        call.at = 0.1 + 0.3 * i;
        call.callingNumber = "113330" + std::to_string(1000 + i);
        call.dialledNumber = std::to_string(2000 + i);
        call.ringSeconds = 0.5;
        call.holdSeconds = 2;
        plan.calls.push_back(call);
    }
    return plan;
}

// Times are in seconds from the capture's start; a negative shift sets the stamps back.
FaultPlan wrongTime(Side side, double at, double seconds, double shift)
{
    FaultPlan fault;
    fault.kind = FaultPlan::Kind::WrongTime;
    fault.side = side;
    fault.at = at;
    fault.seconds = seconds;
    fault.shift = shift;
    return fault;
}

// The time in the header of the chunk at offset.
CaptureTime stampAt(const std::filesystem::path &file, std::uint64_t offset)
{
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::uint8_t header[capture::kHeaderBytes] = {};
    in.read(reinterpret_cast<char *>(header), sizeof header);
    // The file holds the lowest byte first, so the loop runs from the last byte down: 0x40, 0x42,
    // 0x0F and five zeros give 1'000'000.
    const auto little = [&](int from) {
        std::uint64_t value = 0;
        for (int i = 7; i >= 0; --i)
            value = value << 8 | header[from + i];
        return static_cast<CaptureTime>(value);
    };
    // Seconds follow the 4-byte magic and microseconds come 8 bytes later; their sum is in
    // microseconds.
    return calls::seconds(little(4)) + little(12);
}

struct WrongTimeCase
{
    std::string name;
    std::vector<FaultPlan> faults;
};

class WrongTimeTest : public ::testing::TestWithParam<WrongTimeCase>
{
};

TEST_P(WrongTimeTest, IsReportedOnceAndTheFramesCarryTheTime)
{
    CapturePlan plan = twentyCalls();
    plan.faults = GetParam().faults;
    ScratchFolder folder;
    const auto capture = writeAndDecode(plan, folder);
    const CaptureTime end = capture.written.back().end + calls::seconds(1);

    // Every call, with its numbers and times as written.
    ASSERT_EQ(capture.decoded.calls.size(), 20u);
    for (const calls::CallRecord &call : capture.decoded.calls) {
        // Decoded calls need not come in plan order, but channel i + 1 belongs to plan entry i.
        const std::size_t index = static_cast<std::size_t>(call.channel - 1);
        const WrittenCall &written = capture.written[index];
        EXPECT_EQ(call.dialledNumber, plan.calls[index].dialledNumber);
        EXPECT_EQ(call.callingNumber, plan.calls[index].callingNumber);
        EXPECT_LE(std::abs(call.seizure - written.seizure), kCallTolerance) << call.channel;
        ASSERT_TRUE(call.end) << call.channel;
        EXPECT_LE(std::abs(*call.end - written.end), kCallTolerance) << call.channel;
    }
    // No date leaves the capture.
    for (const Event &event : capture.decoded.events) {
        EXPECT_GE(event.time, plan.start) << event.text;
        EXPECT_LE(event.time, end) << event.text;
    }
    // Once, naming a chunk whose stamp lies.
    ASSERT_EQ(capture.decoded.problems.size(), 1u);
    const std::string &problem = capture.decoded.problems[0];
    const std::string prefix =
        (folder / "capture.e1cap").string() + ": implausible time at offset ";
    // The prefix must match before it is cut off below; stoull then reads the offset's digits and
    // stops at whatever follows them.
    ASSERT_TRUE(problem.starts_with(prefix)) << problem;
    const CaptureTime stamp =
        stampAt(folder / "capture.e1cap", std::stoull(problem.substr(prefix.size())));
    // A shift of 20 s at 3 s gives a stamp of 23 s, well past the last call. A report naming a
    // chunk with a true time would fail here.
    EXPECT_TRUE(stamp < plan.start || stamp > end) << problem;
    const auto errors = eventsOf(capture.decoded.events, EventKind::Error);
    // A run of 0.5 s spoils many stamps, and one case does so on both sides, yet a single error is
    // expected.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].value, error::DamagedCapture);
    // The frames went on: no alarm, no slip.
    EXPECT_TRUE(eventsOf(capture.decoded.events, EventKind::Alarm).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Stamps, WrongTimeTest,
    ::testing::Values(
        WrongTimeCase{"OneChunkYearsAhead", {wrongTime(Side::Network, 3, 0.001, 10 * kYear)}},
        WrongTimeCase{"OneChunkYearsBack", {wrongTime(Side::Pbx, 3, 0.001, -10 * kYear)}},
        WrongTimeCase{"OneChunkSecondsAhead", {wrongTime(Side::Network, 3, 0.001, 20)}},
        WrongTimeCase{"ARunSecondsAhead", {wrongTime(Side::Pbx, 2.5, 0.5, 20)}},
        WrongTimeCase{"ARunMinutesAhead", {wrongTime(Side::Pbx, 2.5, 0.5, 300)}},
        WrongTimeCase{"ARunSecondsBack", {wrongTime(Side::Network, 2, 1.5, -30)}},
        WrongTimeCase{
            "BothSidesAnHourAhead",
            {wrongTime(Side::Network, 4, 0.2, 3600), wrongTime(Side::Pbx, 4, 0.2, 3600)}}),
    byName);

// The host's clock goes on while the tracer sends nothing: a gap in both
// directions is real, a loss of signal, and the calls keep their length.
TEST(WrongTime, AGapInBothDirectionsIsBelieved)
{
    CallPlan call;
    call.channel = 7;
    call.at = 0.1;
    call.callingNumber = "3133";
    call.dialledNumber = "40";
    call.ringSeconds = 0.5;
    // Keeps the call up beyond 6.6 s, so the gap from 3 s to 5 s falls inside it. Dropping the gap
    // would end the call 2 s early, far outside the 60 ms tolerance.
    call.holdSeconds = 6;
    CapturePlan plan;
    plan.calls = {call};
    for (const Side side : {Side::Network, Side::Pbx}) {
        FaultPlan fault;
        fault.kind = FaultPlan::Kind::NoData;
        fault.side = side;
        fault.at = 3;
        fault.seconds = 2;
        plan.faults.push_back(fault);
    }
    ScratchFolder folder;
    const auto capture = writeAndDecode(plan, folder);
    EXPECT_TRUE(capture.decoded.problems.empty());
    ASSERT_EQ(capture.decoded.calls.size(), 1u);
    ASSERT_TRUE(capture.decoded.calls[0].end);
    EXPECT_LE(std::abs(*capture.decoded.calls[0].end - capture.written[0].end), kCallTolerance);
    // One direction's alarm is enough: this fails when neither side shows a loss of signal.
    EXPECT_FALSE(alarmStates(capture.decoded.events, alarm::LossOfSignal, Side::Network).empty() &&
                 alarmStates(capture.decoded.events, alarm::LossOfSignal, Side::Pbx).empty());
}

} // namespace
} // namespace e1::test
