// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "decodedcapture.h"

#include <gtest/gtest.h>

namespace e1::test {
namespace {

// Writes synthetic captures with a planned line or file fault, decodes them and checks which
// alarms, errors, problems and call records come out. The parameterized test puts one fault on one
// side and expects its alarm there and silence on the other side. The plain tests cover what is
// reported as an error instead of an alarm, and calls whose capture is damaged, cut short or
// interrupted. Each test builds a CapturePlan, passes it to writeAndDecode() with a ScratchFolder
// of its own and reads the decoded events.
struct FaultCase
{
    // Feeds the test's name suffix. gtest wants these unique within the suite and made of letters,
    // digits and underscores.
    std::string name;
    FaultPlan fault;
    int alarm;
    // The exact sequence expected on the faulty side. A lasting fault gives ON then OFF, while a
    // slip is a single moment and gives ON alone.
    std::vector<std::string> states;
};

// With the defaults a fault runs from 0.5 s to 0.8 s. In the 1.5 s capture of the alarm test that
// leaves 0.5 s of good signal before it, to gain alignment, and 0.7 s after it for the alarm to
// clear.
FaultPlan fault(FaultPlan::Kind kind, Side side, double at = 0.5, double seconds = 0.3)
{
    FaultPlan plan;
    plan.kind = kind;
    plan.side = side;
    plan.at = at;
    plan.seconds = seconds;
    return plan;
}

class FaultAlarmTest : public ::testing::TestWithParam<FaultCase>
{
};

TEST_P(FaultAlarmTest, RaisesTheAlarmOnItsSideAndClearsIt)
{
    CapturePlan plan;
    plan.seconds = 1.5;
    plan.faults = {GetParam().fault};
    ScratchFolder folder;
    const auto capture = writeAndDecode(plan, folder);
    const Side side = GetParam().fault.side;
    EXPECT_EQ(alarmStates(capture.decoded.events, GetParam().alarm, side), GetParam().states);
    // A fault planned in one direction must not show up as the same alarm in the other.
    EXPECT_TRUE(alarmStates(capture.decoded.events, GetParam().alarm, otherSide(side)).empty());
    for (const Event &event : eventsOf(capture.decoded.events, EventKind::Alarm)) {
        // Apart from the slip case, a fault may raise no alarm but its own, on either side. For
        // instance, lost signal must not also be reported as lost frame alignment. The slip case
        // tolerates further alarms.
        if (GetParam().alarm != alarm::Slip && event.value != GetParam().alarm)
            ADD_FAILURE() << "unexpected alarm " << event.value << (event.on ? " ON" : " OFF");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultAlarmTest,
    ::testing::Values(FaultCase{"LossOfSignal",
                                fault(FaultPlan::Kind::LossOfSignal, Side::Network),
                                alarm::LossOfSignal,
                                {"ON", "OFF"}},
                      FaultCase{"NoData",
                                fault(FaultPlan::Kind::NoData, Side::Pbx),
                                alarm::LossOfSignal,
                                {"ON", "OFF"}},
                      FaultCase{"AlarmIndication",
                                fault(FaultPlan::Kind::AlarmIndication, Side::Pbx),
                                alarm::AlarmIndication,
                                {"ON", "OFF"}},
                      FaultCase{"RemoteAlarm",
                                fault(FaultPlan::Kind::RemoteAlarm, Side::Network),
                                alarm::RemoteAlarm,
                                {"ON", "OFF"}},
                      FaultCase{"Timeslot16AlarmIndication",
                                fault(FaultPlan::Kind::Timeslot16Alarm, Side::Network),
                                alarm::Timeslot16AlarmIndication,
                                {"ON", "OFF"}},
                      FaultCase{"MultiframeLoss",
                                fault(FaultPlan::Kind::MultiframeLoss, Side::Pbx),
                                alarm::Multiframe,
                                {"ON", "OFF"}},
                      FaultCase{"FrameAlignmentLoss",
                                fault(FaultPlan::Kind::FrameLoss, Side::Pbx),
                                alarm::FrameAlignment,
                                {"ON", "OFF"}},
                      FaultCase{
                          "Slip", fault(FaultPlan::Kind::Slip, Side::Pbx), alarm::Slip, {"ON"}}),
    byName);

// Data lost on the USB side is reported once, as an error on the side it was planned for, and
// leaves the alarm list empty.
TEST(Faults, UsbErrorIsALibraryErrorAndNoAlarm)
{
    CapturePlan plan;
    plan.seconds = 1;
    plan.faults = {fault(FaultPlan::Kind::UsbError, Side::Pbx)};
    ScratchFolder folder;
    const auto capture = writeAndDecode(plan, folder);
    const auto errors = eventsOf(capture.decoded.events, EventKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].value, error::UsbDataLost);
    EXPECT_EQ(errors[0].side, Side::Pbx);
    // The frames lost are not a slip, nor a reason to lose the multiframe.
    EXPECT_TRUE(eventsOf(capture.decoded.events, EventKind::Alarm).empty());
}

// The damage lies at 5.5 s of 8 s and the cut at the very end, so the two problems are expected in
// that order. The call must still come out as one record with its number and its end, not be split
// or dropped, and neither defect of the file may pass for an alarm of the line.
TEST(Faults, ACallSurvivesADamagedChunkAndATruncatedEnd)
{
    CallPlan call;
    call.channel = 12;
    call.at = 0.1;
    call.callingNumber = "5511";
    call.dialledNumber = "700";
    call.ringSeconds = 0.2;
    call.holdSeconds = 3;
    CapturePlan plan;
    plan.calls = {call};
    plan.seconds = 8;
    plan.truncated = true;
    plan.faults = {fault(FaultPlan::Kind::DamagedChunk, Side::Network, 5.5)};
    ScratchFolder folder;
    const auto capture = writeAndDecode(plan, folder);
    ASSERT_EQ(capture.decoded.problems.size(), 2u);
    EXPECT_NE(capture.decoded.problems[0].find("damaged chunk at offset"), std::string::npos);
    EXPECT_NE(capture.decoded.problems[1].find("ends inside a chunk"), std::string::npos);
    ASSERT_EQ(capture.decoded.calls.size(), 1u);
    EXPECT_EQ(capture.decoded.calls[0].dialledNumber, "700");
    EXPECT_TRUE(capture.decoded.calls[0].end);
    const auto errors = eventsOf(capture.decoded.events, EventKind::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].value, error::DamagedCapture);
    EXPECT_TRUE(eventsOf(capture.decoded.events, EventKind::Alarm).empty());
}

// The signal is gone from 4 s to 4.5 s on the network side. The alarm must come and go, yet the
// call stays one record: a second record would mean that the gap was taken for a release and a new
// seizure.
TEST(Faults, LossOfSignalDuringACallLeavesItsRecordIntact)
{
    CallPlan call;
    call.channel = 2;
    call.at = 0.1;
    call.callingNumber = "31";
    call.dialledNumber = "9";
    call.ringSeconds = 0.2;
    call.holdSeconds = 3;
    CapturePlan plan;
    plan.calls = {call};
    plan.faults = {fault(FaultPlan::Kind::LossOfSignal, Side::Network, 4, 0.5)};
    ScratchFolder folder;
    const auto capture = writeAndDecode(plan, folder);
    ASSERT_EQ(capture.decoded.calls.size(), 1u);
    EXPECT_EQ(capture.decoded.calls[0].dialledNumber, "9");
    EXPECT_TRUE(capture.decoded.calls[0].end);
    EXPECT_EQ(alarmStates(capture.decoded.events, alarm::LossOfSignal, Side::Network),
              (std::vector<std::string>{"ON", "OFF"}));
}

} // namespace
} // namespace e1::test
