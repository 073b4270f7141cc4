// SPDX-License-Identifier: Apache-2.0
// e1decode --status and --metrics: the trunk's state as JSON and its
// figures in Prometheus' text format, each file replaced whole; its alarms
// kept in the store beside its calls.
#include "e1decoderun.h"

#include "callrecord/utctime.h"
#include "callstore/callstore.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

namespace e1::test {
namespace {

using nlohmann::json;

// An answered call on channel 1 and a busy one on channel 2, while the
// network's direction loses its signal for two seconds.
constexpr const char *kCallsAndAFault = R"({
  "start": "2026-12-14T09:31:05Z",
  "calls": [
    {"channel": 1, "direction": "incoming", "at": 0.1, "ani": "1140041234", "dnis": "2000",
     "ring": 0.5, "hold": 1},
    {"channel": 2, "direction": "outgoing", "at": 0.2, "dnis": "31", "result": 2}
  ],
  "faults": [{"kind": "los", "side": "network", "at": 12, "seconds": 2}],
  "seconds": 16
})";

// A file that cannot be opened gives an empty string, not an error.
std::string contentsOf(const std::filesystem::path &file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class E1DecodeStatusTest : public E1DecodeTest
{
protected:
    // Writes the capture that the tests decode. A fatal failure here keeps the test body from
    // running.
    void SetUp() override
    {
        const CommandRun written =
            run("--write-capture " + writePlan(kCallsAndAFault).string() + " " + capture_.string());
        ASSERT_EQ(written.status, 0) << written.err;
    }
    std::filesystem::path status_ = folder_ / "trunk.json";
    std::filesystem::path metrics_ = folder_ / "trunk.prom";
};

// Both files are read after the run has ended, so they show the trunk as the 16 seconds of the
// capture left it: the calls are over, and the signal lost at 12 s is back at 14 s.
TEST_F(E1DecodeStatusTest, TellsTheTrunksChannelsAndSpans)
{
    const CommandRun decoded = run("--status " + status_.string() + " --metrics " +
                                   metrics_.string() + " " + capture_.string());
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    const json status = json::parse(contentsOf(status_));
    EXPECT_EQ(status["name"], "trunk.e1cap");
    // Both calls count as ended, but only the one on channel 1 was answered; the other met a busy
    // line.
    EXPECT_EQ(status["calls_ended"], 2);
    EXPECT_EQ(status["calls_answered"], 1);
    ASSERT_EQ(status["channels"].size(), 30u);
    // Channel n is at index n - 1, so index 0 is channel 1 and index 1 is channel 2, the two that
    // had calls.
    const json &first = status["channels"][0];
    // Both calls have ended: their channels are free, and keep nothing of them.
    for (const json &channel : {first, status["channels"][1]}) {
        EXPECT_EQ(channel["state"], "free");
        for (const char *member : {"direction", "calling", "dialled", "b_signal", "answered"})
            EXPECT_FALSE(channel.contains(member)) << member;
    }
    // The signal came back before the end.
    EXPECT_TRUE(status["spans"][0]["alarms"].empty());

    const std::string metrics = contentsOf(metrics_);
    EXPECT_NE(metrics.find("e1logger_calls_total{site="), std::string::npos);
    // The newline pins the whole value: 20 would not match.
    EXPECT_NE(metrics.find(",trunk=\"0\"} 2\n"), std::string::npos);
    // promtool reads the metrics from its standard input, which works because runCommand goes
    // through the shell. The tool must be on the path. Its complaints go to a file of their own,
    // shown when the check fails.
    const CommandRun checked =
        runCommand("promtool check metrics < " + metrics_.string(), folder_ / "promtool.txt");
    EXPECT_EQ(checked.status, 0) << checked.out << contentsOf(folder_ / "promtool.txt");
}

// The call comes at 0.1 s, rings for 0.3 s and would hold for 30 s, but the capture stops at 6 s.
// The status therefore keeps the call as it stood at the end, still in conversation.
TEST_F(E1DecodeStatusTest, TellsACallInConversationWithItsNumbers)
{
    const std::filesystem::path talking = folder_ / "talking.e1cap";
    const CommandRun written = run("--write-capture " +
                                   writePlan(R"({
  "start": "2026-12-14T09:31:05Z",
  "calls": [{"channel": 3, "direction": "incoming", "at": 0.1, "ani": "1140045678",
             "dnis": "2001", "ring": 0.3, "hold": 30}],
  "seconds": 6
})")
                                       .string() +
                                   " " + talking.string());
    ASSERT_EQ(written.status, 0) << written.err;
    const CommandRun decoded = run("--status " + status_.string() + " " + talking.string());
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    // Index 2 is channel 3, the one the plan uses.
    const json third = json::parse(contentsOf(status_))["channels"][2];
    EXPECT_EQ(third["state"], "talking");
    EXPECT_EQ(third["direction"], "incoming");
    EXPECT_EQ(third["calling"], "1140045678");
    EXPECT_EQ(third["dialled"], "2001");
    EXPECT_TRUE(third.contains("answered"));
}

// Decodes the fixture's capture into a new store, then opens the store to compare what was kept
// with the plan's fault: a loss of signal on the network's side, from 12 s to 14 s.
TEST_F(E1DecodeStatusTest, KeepsTheAlarmsIntervalsAndErrorCountsInTheStore)
{
    const std::filesystem::path store = folder_ / "calls.db";
    const CommandRun decoded = run("--store " + store.string() + " " + capture_.string());
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    calls::CallStore kept(store);
    const std::vector<calls::StoredAlarm> alarms = kept.alarms({});
    ASSERT_FALSE(alarms.empty());
    // The loss is looked up by its kind, so the test does not depend on its place in the list or
    // on which other alarms were kept.
    const auto los = std::find_if(alarms.begin(), alarms.end(), [](const calls::StoredAlarm &a) {
        return a.interval.kind == livestate::AlarmKind::LossOfSignal;
    });
    ASSERT_NE(los, alarms.end());
    // The plan's network side is span 1 here, on trunk 0.
    EXPECT_EQ(los->interval.span, 1);
    EXPECT_EQ(los->interval.trunk, 0);
    // The end is optional and must be present before the next check dereferences it.
    ASSERT_TRUE(los->interval.end);
    // The tenth of a second leaves room for the loss and the return being noticed a little late.
    EXPECT_NEAR(calls::inSeconds(*los->interval.end - los->interval.start), 2.0, 0.1);
    const std::vector<calls::StoredErrorCounts> counts = kept.errorCounts({});
    ASSERT_EQ(counts.size(), 2u);
    std::int64_t defectSeconds = 0;
    // Summed over both entries, so the check does not depend on which of them holds the bad
    // seconds.
    for (const calls::StoredErrorCounts &quarter : counts)
        defectSeconds += quarter.counts.severelyErroredSeconds;
    // Two seconds of loss can touch three counted seconds when they do not start on a boundary: a
    // loss from 12.1 to 14.1 touches those starting at 12, 13 and 14.
    EXPECT_GE(defectSeconds, 2);
    EXPECT_LE(defectSeconds, 3);
}

// A run that ends in an alarm leaves its interval open, as one killed
// does: nobody heard the alarm end. The next run on the same store ends it
// where it first hears the trunk again, and keeps its own alarms apart.
TEST_F(E1DecodeStatusTest, AnAlarmLeftOpenEndsWhereTheNextRunBegins)
{
    const std::filesystem::path store = folder_ / "calls.db";
    const std::filesystem::path before = folder_ / "before.e1cap";
    const std::filesystem::path after = folder_ / "after.e1cap";
    // The loss starts at 4 s and would last 10 s, but the capture stops at 6 s, so the signal
    // never returns within it.
    ASSERT_EQ(run("--write-capture " +
                  writePlan(R"({
  "start": "2026-12-14T09:31:05Z",
  "calls": [{"channel": 1, "direction": "incoming", "at": 0.1, "dnis": "2000", "hold": 1}],
  "faults": [{"kind": "los", "side": "pbx", "at": 4, "seconds": 10}],
  "seconds": 6
})")
                      .string() +
                  " " + before.string())
                  .status,
              0);
    // The later capture starts with the signal present and loses it only at 3 s, for one second.
    // That leaves a clear stretch in which the earlier alarm can end before the new one starts.
    ASSERT_EQ(run("--write-capture " +
                  writePlan(R"({
  "start": "2026-12-14T10:00:00Z",
  "calls": [{"channel": 1, "direction": "incoming", "at": 0.1, "dnis": "2000", "hold": 1}],
  "faults": [{"kind": "los", "side": "pbx", "at": 3, "seconds": 1}],
  "seconds": 6
})")
                      .string() +
                  " " + after.string())
                  .status,
              0);
    CommandRun decoded = run("--store " + store.string() + " " + before.string());
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    // Opens the store anew at each call, so it reads what the latest run wrote, and the test does
    // not hold the store open while e1decode runs on it.
    const auto losIntervals = [&] {
        std::vector<livestate::AlarmInterval> found;
        for (const calls::StoredAlarm &alarm : calls::CallStore(store).alarms({}))
            if (alarm.interval.kind == livestate::AlarmKind::LossOfSignal)
                found.push_back(alarm.interval);
        return found;
    };
    std::vector<livestate::AlarmInterval> kept = losIntervals();
    ASSERT_EQ(kept.size(), 1u);
    // An interval without an end is one still open.
    EXPECT_FALSE(kept[0].end);

    decoded = run("--store " + store.string() + " " + after.string());
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    kept = losIntervals();
    // Two, not one: the second loss did not extend the interval left open by the first run.
    ASSERT_EQ(kept.size(), 2u);
    // Newest first: the second run's own, which ended in it, then the first
    // run's, ended where the second first heard the trunk.
    ASSERT_TRUE(kept[0].end);
    EXPECT_NEAR(calls::inSeconds(*kept[0].end - kept[0].start), 1.0, 0.1);
    ASSERT_TRUE(kept[1].end);
    // The first run's start is unchanged: 09:31:05 plus 4 s is 09:31:09. Nineteen characters drop
    // the fraction of a second.
    EXPECT_EQ(calls::formatUtc(kept[1].start).substr(0, 19), "2026-12-14T09:31:09");
    // Sixteen characters stop at the minute, so any moment within 10:00 passes; the next check
    // narrows it to before the second run's own loss, at about 10:00:03.
    EXPECT_EQ(calls::formatUtc(*kept[1].end).substr(0, 16), "2026-12-14T10:00");
    EXPECT_LT(*kept[1].end, kept[0].start);
}

// With --follow the child is still running when the capture has been read, so it runs in the
// background and is stopped by a signal.
TEST_F(E1DecodeStatusTest, AFollowedCapturesStatusIsReplacedEverySecond)
{
    Background following(
        {E1DECODE_PATH, "--follow", "--status", status_.string(), capture_.string()});
    // Shows that the child is up and writing before the ten seconds below start to count.
    ASSERT_TRUE(following.readUntil("start,end"));
    // A set keeps each time once, so three entries mean three different statuses were written,
    // however often the same one was read.
    std::set<std::string> times;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (times.size() < 3 && std::chrono::steady_clock::now() < until) {
        // The file may not exist before the first status. Once it does, parsing relies on each
        // replacement being whole, since json::parse throws on a half-written text.
        if (std::filesystem::exists(status_))
            times.insert(json::parse(contentsOf(status_))["at"].get<std::string>());
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_GE(times.size(), 3u);
    // Zero means the child handled SIGTERM and exited by itself; death by the signal would give
    // -1.
    EXPECT_EQ(following.stopAndWait(SIGTERM), 0);
}

// The folder in the path is never made, so the status file cannot be created. The run must still
// succeed and list the calls.
TEST_F(E1DecodeStatusTest, AStatusFileThatCannotBeWrittenIsToldAndTheCallsGoOn)
{
    const CommandRun decoded =
        run("--status " + (folder_ / "no-such-folder" / "trunk.json").string() + " " +
            capture_.string());
    EXPECT_EQ(decoded.status, 0);
    // A heading and one line for each of the two calls.
    EXPECT_EQ(lines(decoded.out).size(), 3u);
    // run() leaves the standard error of e1decode in this file.
    EXPECT_NE(contentsOf(folder_ / "stderr.txt").find("e1decode: cannot write "),
              std::string::npos);
}

} // namespace
} // namespace e1::test
