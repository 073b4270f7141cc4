// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "controlfixture.h"
#include "takennames.h"

#include "e1/decoder/capturedecoder.h"

#include <algorithm>
#include <functional>

namespace ambaro::test {
namespace {

// What a capture holds so far: the calls that have ended in it, each as
// "channel direction calling dialled answered cleared-by", and how many
// seconds of trunk it holds.
struct ReadCapture final : e1::DecoderSink
{
    void callEnded(const calls::CallRecord &call) override
    {
        if (!call.end)
            return;
        calls.push_back(std::to_string(call.channel) + " " +
                        (call.direction == calls::Direction::Incoming ? "in " : "out ") +
                        call.callingNumber + " " + call.dialledNumber +
                        (call.answer ? " answered " : " unanswered ") +
                        (call.clearedBy == calls::Party::Called ? "called" : "caller"));
    }

    std::vector<std::string> calls;
    std::vector<std::string> problems;
    double seconds = 0;
};

ReadCapture readCapture(const std::filesystem::path &file)
{
    ReadCapture read;
    std::string error;
    auto capture = e1::CaptureDecoder::open(file, {}, read, error);
    if (!capture) {
        read.problems.push_back(error);
        return read;
    }
    capture->onProblem(
        [&](const e1::ReadProblem &problem) { read.problems.push_back(problem.message); });
    capture->decode();
    capture->finish();
    if (const auto first = capture->firstTime())
        read.seconds = static_cast<double>(capture->latestTime() - *first) / 1e6;
    return read;
}

// Two calls at once from the start, a third after 20 s.
std::string scriptedSession(const std::filesystem::path &capture)
{
    return R"({"traffic": {"callsPerMinute": 0}, "record": ")" + capture.string() + R"(",
               "script": [
                 {"call": {"port": 1, "callerId": "1133224455", "e1Number": "2001",
                           "ringSeconds": 1, "holdSeconds": 2}},
                 {"call": {"port": 33, "direction": "out", "callerId": "4004", "e1Number": "1140041234",
                           "ringSeconds": 1, "holdSeconds": 3, "hangup": "called"}},
                 {"sleep": 20},
                 {"call": {"port": 5, "callerId": "1133224455", "e1Number": "2005", "result": 2,
                           "ringSeconds": 2}}]})";
}

using TrunkRecorderTest = ControlFixture;

// While the session runs, the file is a valid capture holding the trunk up
// to about the model's present: the calls that have ended so far, and no more.
TEST_F(TrunkRecorderTest, TheCaptureFollowsTheSession)
{
    const auto capture = folder() / "session.e1cap";
    create(scriptedSession(capture));

    advance(15);
    const std::vector<std::string> firstTwo = {"1 in 1133224455 2001 answered caller",
                                               "3 out 4004 1140041234 answered called"};
    ReadCapture read = readCapture(capture);
    EXPECT_EQ(read.problems, std::vector<std::string>{});
    std::sort(read.calls.begin(), read.calls.end());
    EXPECT_EQ(read.calls, firstTwo);
    EXPECT_GT(read.seconds, 14.0);
    EXPECT_LT(read.seconds, 15.01);

    advance(20);
    read = readCapture(capture);
    EXPECT_EQ(read.problems, std::vector<std::string>{});
    ASSERT_EQ(read.calls.size(), 3u);
    EXPECT_EQ(read.calls.back(), "5 in 1133224455 2005 unanswered caller");
    EXPECT_GT(read.seconds, 34.0);
    EXPECT_LT(read.seconds, 35.01);
}

// How a session ends: with the driver disabled, the control living on, or
// with the control.
struct SessionEndCase
{
    std::string name;
    bool driverDisabled;
};

void PrintTo(const SessionEndCase &each, std::ostream *out)
{
    *out << each.name;
}

class SessionEndTest : public ControlFixture, public ::testing::WithParamInterface<SessionEndCase>
{
};

// The capture ends at the model's present when the session ends: the two
// calls still going are cut there, and nothing more is written.
TEST_P(SessionEndTest, TheCaptureEndsAtTheModelsPresent)
{
    const auto capture = folder() / "session.e1cap";
    create(scriptedSession(capture));
    enableDriver();
    advance(2.5);
    if (GetParam().driverDisabled) {
        ASSERT_EQ(code(call(dispid::DisableDriver)), 0);
        advance(30);
    }
    control.reset();

    const ReadCapture read = readCapture(capture);
    EXPECT_EQ(read.problems, std::vector<std::string>{});
    EXPECT_EQ(read.calls, std::vector<std::string>{});
    EXPECT_NEAR(read.seconds, 2.5, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Sessions, SessionEndTest,
                         ::testing::Values(SessionEndCase{"DriverDisabled", true},
                                           SessionEndCase{"ControlDestroyed", false}),
                         byName);

struct UnwritableCase
{
    std::string name;
    std::function<std::filesystem::path(ControlFixture &)> path;
    // Model seconds until it is known, one settle each.
    std::vector<double> steps;
};

void PrintTo(const UnwritableCase &each, std::ostream *out)
{
    *out << each.name;
}

class UnwritableCaptureTest : public ControlFixture,
                              public ::testing::WithParamInterface<UnwritableCase>
{
};

// A capture that cannot be created is reported at once, one that cannot be
// written as soon as the writer has met the problem and the model's next
// half second has come: library error 105 on card 1, once, and the file
// named on standard error.
TEST_P(UnwritableCaptureTest, IsReportedWhileTheControlLives)
{
    const auto capture = GetParam().path(*this);
    ::testing::internal::CaptureStderr();
    create(R"({"traffic": {"callsPerMinute": 60, "alarmsPerHour": 0, "errorsPerHour": 0},
               "record": ")" +
           capture.string() + "\"}");
    for (const double seconds : GetParam().steps)
        advance(seconds);
    const auto events = describe(takeEvents());
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(events.begin(), events.end(), "ER 1 105"), 1)
        << ::testing::PrintToString(events);
    EXPECT_NE(errors.find(capture.string()), std::string::npos) << errors;

    advance(5);
    const auto later = describe(takeEvents());
    EXPECT_EQ(std::count(later.begin(), later.end(), "ER 1 105"), 0);
}

INSTANTIATE_TEST_SUITE_P(Captures, UnwritableCaptureTest,
                         ::testing::Values(UnwritableCase{"MissingFolder",
                                                          [](ControlFixture &fixture) {
                                                              return fixture.folder() / "missing" /
                                                                     "session.e1cap";
                                                          },
                                                          {}},
                                           UnwritableCase{"FullDisk",
                                                          [](ControlFixture &) {
                                                              return std::filesystem::path(
                                                                  "/dev/full");
                                                          },
                                                          {1, 0.5}}),
                         byName);

class TrunkCaptureOverATakenName : public ControlFixture,
                                   public ::testing::WithParamInterface<::test::Taken>
{
};

// The capture is never written over what has its name, nor through a link:
// it is refused at once, as a capture that cannot be created, saying why.
TEST_P(TrunkCaptureOverATakenName, IsRefusedAndLeavesItAsItWas)
{
    const auto capture = folder() / "session.e1cap";
    const auto elsewhere = folder() / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    ::test::take(capture, GetParam(), elsewhere);
    ::testing::internal::CaptureStderr();
    create(R"({"traffic": {"callsPerMinute": 60, "alarmsPerHour": 0, "errorsPerHour": 0},
               "record": ")" +
           capture.string() + "\"}");
    advance(5);
    const auto events = describe(takeEvents());
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(events.begin(), events.end(), "ER 1 105"), 1)
        << ::testing::PrintToString(events);
    EXPECT_NE(errors.find(capture.string() + " exists already"), std::string::npos) << errors;
    ::test::expectUntouched(capture, GetParam(), elsewhere);
}

INSTANTIATE_TEST_SUITE_P(Names, TrunkCaptureOverATakenName,
                         ::testing::ValuesIn(::test::kTakenNames), byCaseName);

} // namespace
} // namespace ambaro::test
