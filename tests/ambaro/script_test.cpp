// SPDX-License-Identifier: Apache-2.0
#include "controlfixture.h"
#include "model/codes.h"

namespace ambaro::test {
namespace {

using Script = ControlFixture;

// Builds the event as the scripts here raise it, always on card 1, so that the error code tells
// which step has been reached.
Event errorEvent(int errorCode)
{
    return Event{
        dispid::OnErrorDetected, {std::int16_t{1}, static_cast<std::int16_t>(errorCode)}, false};
}

TEST_F(Script, EventsAreRaisedExactlyAsWrittenWhateverTheModelsState)
{
    // No driver is enabled and no logger created, and values such as port 400, port -3 and card 9
    // fit no board here. They must come through unchanged, since a script is not checked against
    // the model's state.
    create(R"({"traffic": {"callsPerMinute": 0}, "script": [
        {"event": "OnLoggerEvent", "Port": 400, "LoggerStatus": 22},
        {"event": "OnCallerID", "Port": -3, "Number": "Jo\u00e3o"},
        {"event": "OnE1Alarm", "Card": 9, "E1Id": 1, "AlarmCode": 3, "AlarmData": -1},
        {"event": "OnDigitDetected", "Port": 1, "Digit": 65},
        {"event": "OnR2Received", "Port": 31, "Signal": 9},
        {"event": "OnRecordStart", "Port": 2},
        {"event": "OnRecordStop", "Port": 2, "StopStatus": 5},
        {"event": "OnErrorDetected", "Card": 1, "ErrorCode": 7}]})");
    const std::vector<Event> expected = {
        {dispid::OnLoggerEvent, {std::int16_t{400}, std::int16_t{22}}, false},
        {dispid::OnCallerID, {std::int16_t{-3}, std::u16string(u"João")}, false},
        {dispid::OnE1Alarm,
         {std::int16_t{9}, std::int16_t{1}, std::int16_t{3}, std::int16_t{-1}},
         false},
        {dispid::OnDigitDetected, {std::int16_t{1}, std::int16_t{65}}, false},
        {dispid::OnR2Received, {std::int16_t{31}, std::int16_t{9}}, false},
        {dispid::OnRecordStart, {std::int16_t{2}}, false},
        {dispid::OnRecordStop, {std::int16_t{2}, std::int16_t{5}}, false},
        errorEvent(7),
    };
    // No time is advanced: steps without a sleep or a wait between them all run at the start, in
    // the order written.
    EXPECT_EQ(takeEvents(), expected);
}

TEST_F(Script, SleepsWaitForModelTime)
{
    create(R"({"traffic": {"callsPerMinute": 0}, "script": [
        {"sleep": 2.5}, {"event": "OnErrorDetected", "Card": 1, "ErrorCode": 1}]})");
    // Just short of the 2.5 seconds; the next tenth reaches them.
    advance(2.4);
    EXPECT_TRUE(takeEvents().empty());
    advance(0.1);
    EXPECT_EQ(takeEvents(), std::vector<Event>{errorEvent(1)});
}

TEST_F(Script, SleepsFollowTheSpeed)
{
    create(R"({"speed": 10, "traffic": {"callsPerMinute": 0}, "script": [
        {"sleep": 20}, {"event": "OnErrorDetected", "Card": 1, "ErrorCode": 1}]})");
    // At speed 10 a sleep of 20 model seconds takes 2 seconds of the clock: 1.9 gives 19 and is
    // too early, 2.0 gives 20.
    advance(1.9);
    EXPECT_TRUE(takeEvents().empty());
    advance(0.1);
    EXPECT_EQ(takeEvents(), std::vector<Event>{errorEvent(1)});
}

TEST_F(Script, WaitsForTheDriverALoggerAndARecording)
{
    create(R"({"traffic": {"callsPerMinute": 0}, "script": [
        {"wait": "driver"}, {"event": "OnErrorDetected", "Card": 1, "ErrorCode": 1},
        {"wait": "logger", "port": 3}, {"event": "OnErrorDetected", "Card": 1, "ErrorCode": 2},
        {"wait": "recording", "port": 3}, {"event": "OnErrorDetected", "Card": 1, "ErrorCode": 3}]})");
    // A wait has no time limit: however long the clock runs, the script stays at its first step
    // until the driver is enabled.
    advance(10);
    EXPECT_TRUE(takeEvents().empty());
    enableDriver();
    // Just one event, since the script stops again at the next wait. Each condition releases only
    // the steps up to the one after it.
    EXPECT_EQ(takeEvents(), std::vector<Event>{errorEvent(1)});
    ASSERT_EQ(code(call(dispid::CreateLogger, 3, 1)), 0);
    EXPECT_EQ(takeEvents(), std::vector<Event>{errorEvent(2)});
    const std::string path = (folder() / "r.wav").string();
    ASSERT_EQ(code(call(dispid::RecordFile, 3, std::u16string(path.begin(), path.end()), u"")), 0);
    const auto events = takeEvents();
    ASSERT_EQ(events.size(), 2u);
    // The recording's own start event comes before the script's, which is raised only once the
    // wait has seen the recording.
    EXPECT_EQ(events[0].dispid, dispid::OnRecordStart);
    EXPECT_EQ(events[1], errorEvent(3));
}

TEST_F(Script, AnInvalidConfigurationPlaysNothingAndTheDriverCannotStart)
{
    // The failed load is built by hand, so no file is read and the source and problem texts are
    // known exactly.
    LoadedConfig broken;
    broken.source = "/etc/ambaro.json";
    broken.problem = "boards: deve ser um inteiro de 0 a 6";
    create(std::move(broken));
    // A minute passes to show that no simulated traffic or script starts either, not just that the
    // driver is refused.
    advance(60);
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_EQ(code(call(dispid::EnableDriver)), code::InvalidConfiguration);
    char buffer[256];
    call(dispid::GetErrorMessage, code::InvalidConfiguration, buffer);
    // The message joins a fixed text, the source and the problem, in Windows-1252: one byte for
    // each accented letter, written here as an escape.
    EXPECT_EQ(
        std::string(buffer),
        "Configura\xE7\xE3o inv\xE1lida em /etc/ambaro.json: boards: deve ser um inteiro de 0 a 6");
}

} // namespace
} // namespace ambaro::test
