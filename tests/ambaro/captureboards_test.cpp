// SPDX-License-Identifier: Apache-2.0
#include "capturefixture.h"
#include "casenames.h"
#include "deferredconsumer.h"
#include "encoding/cp1252.h"
#include "model/codes.h"

#include <algorithm>
#include <fstream>

namespace ambaro::test {
namespace {

// One answered incoming call on channel 1, seized at 1 s; the capture ends
// half a second after it.
e1::CapturePlan oneCall()
{
    e1::CapturePlan plan;
    plan.calls = {plannedCall(1, calls::Direction::Incoming, 1)};
    return plan;
}

bool contains(const std::vector<std::string> &lines, const std::string &line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

using CaptureBoard = CaptureFixture;

TEST_F(CaptureBoard, TheEndOfACaptureIsALossOfSignalThatEndsTheAnsweredCall)
{
    e1::CapturePlan plan = oneCall();
    plan.calls[0].holdSeconds = 10;
    writeCapture(plan, "whole.e1cap");
    // The same trunk, its capture cut in the middle of the conversation.
    plan.seconds = secondsInto(plan, *written[0].answer) + 2;
    createWithCaptures({writeCapture(plan, "cut.e1cap")});
    const auto lines = replay(plan.seconds + 1);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
              (std::vector<std::string>{"AL 1 0 16 1", "LS 1 23"}));
    EXPECT_EQ(valuesOf(lines, "LS", 1), (std::vector<std::string>{"1", "22", "23"}));
    // Nothing more: the board has nothing left to hear.
    advance(30);
    EXPECT_TRUE(takeEvents().empty());
}

// A recorder killed mid-call leaves its last chunk cut short: what came
// before is heard, the cut is a library error, and the end is a loss of
// signal as for any capture's end.
TEST_F(CaptureBoard, ACaptureCutInsideAChunkIsHeardToTheCutAndEndsAsAnyOther)
{
    e1::CapturePlan plan = oneCall();
    plan.calls[0].holdSeconds = 10;
    writeCapture(plan, "whole.e1cap");
    plan.seconds = secondsInto(plan, *written[0].answer) + 2;
    plan.truncated = true;
    createWithCaptures({writeCapture(plan, "killed.e1cap")});
    const auto lines = replay(plan.seconds + 1);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
              (std::vector<std::string>{"ER 1 102", "AL 1 0 16 1", "LS 1 23"}));
    EXPECT_EQ(valuesOf(lines, "LS", 1), (std::vector<std::string>{"1", "22", "23"}));
    EXPECT_EQ(valuesOf(lines, "ID", 1), std::vector<std::string>{"1133224455"});
}

// The replay keeps the capture's pace, scaled by the speed (real seconds
// are model seconds over the speed).
class CapturePace : public CaptureFixture, public ::testing::WithParamInterface<int>
{
};

TEST_P(CapturePace, EventsComeAtTheirCaptureTimeOverTheSpeed)
{
    const double speed = GetParam();
    const e1::CapturePlan plan = oneCall();
    createWithCaptures({writeCapture(plan, "pace.e1cap")},
                       R"("speed": )" + std::to_string(speed) + ", ");
    const double answer = secondsInto(plan, *written[0].answer);
    const double clear = secondsInto(plan, written[0].clear);
    const auto beforeAnswer = replay((answer - 0.1) / speed);
    EXPECT_TRUE(contains(beforeAnswer, "LS 1 1"));
    EXPECT_FALSE(contains(beforeAnswer, "LS 1 22"));
    advance((clear - answer) / speed);
    const auto beforeClear = describe(takeEvents());
    EXPECT_TRUE(contains(beforeClear, "LS 1 22"));
    EXPECT_FALSE(contains(beforeClear, "LS 1 23"));
    advance(0.2 / speed);
    EXPECT_TRUE(contains(describe(takeEvents()), "LS 1 23"));
}

INSTANTIATE_TEST_SUITE_P(Speeds, CapturePace, ::testing::Values(1, 10), byNumber("Speed"));

struct UnusableCase
{
    const char *name;
    const char *file;   // in the test's folder
    const char *reason; // the text's end
};

class UnusableCapture : public CaptureFixture, public ::testing::WithParamInterface<UnusableCase>
{
};

TEST_P(UnusableCapture, MakesEnableDriverFailWithTheFileAndTheReason)
{
    const UnusableCase &c = GetParam();
    std::filesystem::create_directories(folder() / "folder");
    std::ofstream(folder() / "notes.txt") << "not a capture, only some words\n";
    const auto file = folder() / c.file;
    createWithCaptures({file});
    const std::int16_t result = code(call(dispid::EnableDriver));
    EXPECT_EQ(result, code::CaptureUnusable);
    char buffer[256] = {};
    call(dispid::GetErrorMessage, result, buffer);
    EXPECT_EQ(std::string(buffer), cp1252::fromUtf8("Não foi possível abrir a captura " +
                                                    file.string() + ": " + c.reason));
    EXPECT_EQ(get(dispid::DriverEnabled), 0);
    EXPECT_EQ(get(dispid::BoardCount), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnusableCapture,
    ::testing::Values(UnusableCase{"missing", "missing.e1cap", "o arquivo não existe"},
                      UnusableCase{"folder", "folder", "é uma pasta, não um arquivo"},
                      UnusableCase{"text", "notes.txt", "não é uma captura do e1-tracer"}),
    byName);

TEST_F(CaptureBoard, DamageLaterInTheFileIsAnErrorEventAndTheReplayGoesOn)
{
    e1::CapturePlan plan = oneCall();
    e1::FaultPlan damage;
    damage.kind = e1::FaultPlan::Kind::DamagedChunk;
    damage.at = 0.5;
    plan.faults = {damage};
    createWithCaptures({writeCapture(plan, "damaged.e1cap")});
    const auto lines = replay(10);
    EXPECT_TRUE(contains(lines, "ER 1 102"));
    EXPECT_EQ(valuesOf(lines, "LS", 1), (std::vector<std::string>{"1", "22", "23"}));
}

// Alarms decoded from the trunk, only for a card whose automatic alarm is on.
class CaptureAlarm : public CaptureFixture, public ::testing::WithParamInterface<int>
{
};

TEST_P(CaptureAlarm, ReachesTheCardOnlyWithItsAutomaticAlarmOn)
{
    const int autoAlarm = GetParam();
    e1::CapturePlan plan;
    plan.seconds = 3;
    e1::FaultPlan fault;
    fault.kind = e1::FaultPlan::Kind::RemoteAlarm;
    fault.at = 1;
    fault.seconds = 1;
    plan.faults = {fault};
    createWithCaptures({writeCapture(plan, "alarm.e1cap")});
    enableDriver();
    ASSERT_EQ(code(call(dispid::SetAutoAlarm, 1, autoAlarm)), 0);
    advance(5);
    const auto lines = describe(takeEvents());
    std::vector<std::string> alarms;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(alarms),
                 [](const std::string &line) { return line.starts_with("AL"); });
    if (autoAlarm == 0)
        EXPECT_TRUE(alarms.empty()) << ::testing::PrintToString(alarms);
    else
        EXPECT_EQ(alarms, (std::vector<std::string>{"AL 1 0 2 1", "AL 1 0 2 0", "AL 1 0 16 1"}));
}

INSTANTIATE_TEST_SUITE_P(AutoAlarm, CaptureAlarm, ::testing::Values(0, 1),
                         [](const auto &info) { return info.param ? "On" : "Off"; });

TEST_F(CaptureBoard, NothingIsHeardWhileTheDriverIsStopped)
{
    createWithCaptures({writeCapture(oneCall(), "stopped.e1cap")});
    advance(10);
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_EQ(get(dispid::BoardCount), 0);
}

TEST_F(CaptureBoard, StoppingTheDriverStopsTheReplayAndStartingItReplaysFromTheStart)
{
    createWithCaptures({writeCapture(oneCall(), "again.e1cap")});
    const auto first = replay(10);
    EXPECT_EQ(get(dispid::BoardCount), 1);
    EXPECT_EQ(code(call(dispid::GetPortCount)), 60);
    ASSERT_EQ(code(call(dispid::DisableDriver)), 0);
    takeEvents();
    advance(10);
    EXPECT_TRUE(takeEvents().empty());
    const auto second = replay(10);
    EXPECT_EQ(valuesOf(second, "LS", 1), (std::vector<std::string>{"1", "22", "23"}));
    EXPECT_EQ(second, first);
}

// A replay waits for a program that is behind: it raises nothing heard
// more than the lag it allows (a quarter of a real second, at speed 1 a
// quarter of the capture's second) after the oldest event the program has
// not handled, and goes on as the program catches up, missing nothing.
TEST_F(CaptureBoard, AReplayWaitsForItsConsumer)
{
    createWithCaptures({writeCapture(oneCall(), "wait.e1cap")});
    const auto unhindered = replay(10);
    ASSERT_EQ(code(call(dispid::DisableDriver)), 0);
    takeEvents();

    DeferredConsumer late(*control);
    enableDriver();
    ASSERT_EQ(code(call(dispid::CreateLogger, 1, 1)), 0);
    clock->advance(10);
    EXPECT_FALSE(control->settleModel()) << "the model holds";
    late.waitFor(1);
    const auto handedFirst = late.lines();
    EXPECT_FALSE(contains(handedFirst, "LS 1 1"))
        << "the register takes seconds: " << ::testing::PrintToString(handedFirst);

    // Handled as it comes, while the clock goes on, the rest comes.
    while (!contains(late.handleAll(), "AL 1 0 16 1")) {
        clock->advance(0.5);
        control->settleModel();
    }
    EXPECT_EQ(late.lines(), unhindered);
}

} // namespace
} // namespace ambaro::test
