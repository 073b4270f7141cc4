// SPDX-License-Identifier: Apache-2.0
#include "controlfixture.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

namespace ambaro::test {
namespace {

// Runs generated trunk traffic in model time and checks the event lines it raises: repeatable by
// seed, consistent as calls, paired as alarms. Most tests go through run(), which builds a new
// control, arms loggers, steps the clock and gathers the lines in the order they came; the tests
// then split the lines into fields or compare whole lists. Several also demand a minimum of
// events, so that a silent run cannot pass.
class Traffic : public ControlFixture
{
public:
    // Starts the boards with a logger on every first-span port, lets the
    // traffic run for the given model time, and returns what was raised.
    std::vector<std::string> run(const std::string &json, int boards, double seconds)
    {
        // A test may call run() twice, so the previous control is dropped and the clock replaced
        // before create(); the second run then starts from the same state as the first.
        control.reset();
        clock = std::make_shared<ManualClock>();
        create(json);
        enableDriver();
        for (int board = 0; board < boards; ++board) {
            // Ports are numbered 60 to a board and only the first 30 get a logger: 1 to 30 on
            // board 0, 61 to 90 on board 1.
            for (int port = board * 60 + 1; port <= board * 60 + 30; ++port)
                EXPECT_EQ(code(call(dispid::CreateLogger, port, 1)), 0);
        }
        std::vector<std::string> lines;
        // Time moves in whole steps of 10 s, so a duration that is no multiple of 10 is rounded
        // up: 25 would run 30 s.
        for (double t = 0; t < seconds; t += 10) {
            advance(10);
            for (std::string &line : describe(takeEvents()))
                lines.push_back(std::move(line));
        }
        return lines;
    }

    static std::vector<std::string> starting(const std::vector<std::string> &lines,
                                             const std::string &prefix)
    {
        std::vector<std::string> kept;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(kept),
                     [&](const std::string &line) { return line.starts_with(prefix); });
        return kept;
    }
};

// AnotherSeedGivesOtherTraffic searches this text for the seed entry, so its spelling and spacing
// must stay in step with that test.
const char *kBusyTrunk = R"({"boards": 2, "traffic": {"callsPerMinute": 20, "meanHoldSeconds": 30,
                             "alarmsPerHour": 0, "errorsPerHour": 0, "seed": 11}})";

TEST_F(Traffic, TheSameSeedGivesTheSameTraffic)
{
    const auto first = run(kBusyTrunk, 2, 600);
    const auto second = run(kBusyTrunk, 2, 600);
    // Without a minimum size, two empty runs would compare equal and pass.
    EXPECT_GT(first.size(), 1000u);
    EXPECT_EQ(first, second);
}

TEST_F(Traffic, AnotherSeedGivesOtherTraffic)
{
    std::string other = kBusyTrunk;
    // The 10 is the length of the text replaced, quotes and space included. If the text were not
    // found, replace() would throw std::out_of_range rather than leave the seed as it was.
    other.replace(other.find("\"seed\": 11"), 10, "\"seed\": 12");
    EXPECT_NE(run(kBusyTrunk, 2, 300), run(other, 2, 300));
}

TEST_F(Traffic, CallsGoBothWaysOnEveryBoardAndEndAsTheyBegan)
{
    const auto lines = run(kBusyTrunk, 2, 900);
    std::map<int, int> ready, off;
    std::set<int> seizedPorts;
    for (const std::string &line : lines) {
        std::istringstream fields(line);
        std::string kind;
        int port = 0, value = 0;
        fields >> kind >> port >> value;
        if (kind == "LS" && value == 22)
            ++ready[port];
        if (kind == "LS" && value == 23)
            ++off[port];
        if (kind == "R2" && value == 1)
            seizedPorts.insert(port);
        if (kind == "LS") {
            EXPECT_TRUE((value >= 1 && value <= 7) || (value >= 20 && value <= 23)) << line;
        }
    }
    // Seizures on the first span are incoming calls, on the second outgoing.
    const auto first = std::count_if(seizedPorts.begin(), seizedPorts.end(),
                                     [](int port) { return (port - 1) % 60 < 30; });
    // Port 30 gives 29 and port 61 gives 0, both first span; port 31 gives 30, second span. A
    // count above zero but below the total shows seizures on both spans.
    EXPECT_GT(first, 0);
    EXPECT_LT(static_cast<std::size_t>(first), seizedPorts.size());
    EXPECT_TRUE(std::any_of(ready.begin(), ready.end(), [](auto p) { return p.first > 60; }));
    // Every line off follows a line ready on its port, one for one or one
    // short at the end of the run.
    for (const auto &[port, count] : off) {
        // A port that never had a line ready reads as 0 here, so a line off without one fails.
        EXPECT_LE(count, ready[port]) << port;
        EXPECT_GE(count, ready[port] - 1) << port;
    }
}

TEST_F(Traffic, NoTrafficNoEvents)
{
    EXPECT_TRUE(
        run(R"({"traffic": {"callsPerMinute": 0, "alarmsPerHour": 0, "errorsPerHour": 0}})", 1, 600)
            .empty());
}

TEST_F(Traffic, AlarmsGoOnAndOffAndErrorsHaveTheirCodes)
{
    const auto lines = run(R"({"boards": 2, "traffic": {"callsPerMinute": 0, "alarmsPerHour": 360,
                                "errorsPerHour": 360, "seed": 3}})",
                           2, 1800);
    const std::set<int> codes = {1, 2, 4, 16, 64, 128};
    std::map<std::pair<int, int>, int> on; // by card and code: ON not yet OFF
    int alarms = 0, errors = 0;
    for (const std::string &line : lines) {
        std::istringstream fields(line);
        std::string kind;
        int card = 0, second = 0, code = 0, data = 0;
        // The third field depends on the kind: in "ER 1 105" it is the error code, while "AL 1 0
        // 16 1" goes on with the alarm code and its on or off state.
        fields >> kind >> card >> second;
        ASSERT_TRUE(kind == "AL" || kind == "ER") << line;
        EXPECT_TRUE(card == 1 || card == 2) << line;
        if (kind == "ER") {
            ++errors;
            EXPECT_GE(second, 101) << line;
            EXPECT_LE(second, 104) << line;
            continue;
        }
        ++alarms;
        fields >> code >> data;
        EXPECT_TRUE(codes.contains(code)) << line;
        if (code == 1) {
            EXPECT_EQ(data, 1) << "a slip is a single event";
        } else if (data == 1) {
            // The postfix operators compare the count before the change: ON must find 0 and leaves
            // 1, OFF must find 1 and leaves 0. An alarm still on when the run ends is accepted.
            EXPECT_EQ(on[std::pair(card, code)]++, 0) << "ON twice: " << line;
        } else {
            EXPECT_EQ(on[std::pair(card, code)]--, 1) << "OFF without ON: " << line;
        }
    }
    EXPECT_GT(alarms, 50);
    EXPECT_GT(errors, 50);
}

TEST_F(Traffic, ACardWithoutAutomaticAlarmReportsNone)
{
    create(R"({"traffic": {"callsPerMinute": 0, "alarmsPerHour": 3600, "errorsPerHour": 0}})");
    enableDriver();
    // The alarm rate stays high, 3600 an hour over 600 s, so the silence expected below must come
    // from this setting.
    ASSERT_EQ(code(call(dispid::SetAutoAlarm, 1, 0)), 0);
    advance(600);
    EXPECT_TRUE(takeEvents().empty());
}

TEST_F(Traffic, LossOfSignalEndsTheBoardsCallsWithLineOff)
{
    // Frequent alarms on busy trunks: some loss of signal meets calls in
    // conversation, which end at once with line off and no line signals.
    const auto lines = run(R"({"traffic": {"callsPerMinute": 30, "meanHoldSeconds": 120,
                                "alarmsPerHour": 240, "errorsPerHour": 0, "seed": 5}})",
                           1, 1800);
    bool lossMetACall = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != "AL 1 0 16 1")
            continue;
        // Lines off directly after the loss are taken as the calls it ended; the scan then goes on
        // from the same place to the line that reports the signal back.
        std::size_t j = i + 1;
        for (; j < lines.size() && lines[j].starts_with("LS") && lines[j].ends_with(" 23"); ++j)
            lossMetACall = true;
        // Until the signal is back, nothing of any call is received.
        for (; j < lines.size() && lines[j] != "AL 1 0 16 0"; ++j)
            EXPECT_TRUE(lines[j].starts_with("AL")) << lines[j];
    }
    // The checks in the loop also hold when no loss meets a call, so this makes sure that the seed
    // and rates did produce one.
    EXPECT_TRUE(lossMetACall);
}

} // namespace
} // namespace ambaro::test
