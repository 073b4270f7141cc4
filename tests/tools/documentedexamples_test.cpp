// SPDX-License-Identifier: Apache-2.0
// The call lists that docs/examples ships, written as captures and decoded
// as docs/capture.md says.
#include "e1decoderun.h"

#include <gtest/gtest.h>

namespace e1::test {
namespace {

const std::filesystem::path kExamples = EXAMPLES_FOLDER;

// A calls line without its start and end, which the writer's register
// timings place.
std::string withoutTimes(const std::string &line)
{
    // The second comma closes the end time: "s,e,2,outgoing" becomes "2,outgoing". A line with
    // fewer than two commas comes back whole, since npos + 1 wraps to 0.
    const auto afterEnd = line.find(',', line.find(',') + 1);
    return line.substr(afterEnd + 1);
}

// The header line is cut in the same way, so an expected list begins with "channel".
std::vector<std::string> callsWithoutTimes(const std::string &csv)
{
    std::vector<std::string> calls;
    for (const std::string &line : lines(csv))
        calls.push_back(withoutTimes(line));
    return calls;
}

TEST_F(E1DecodeTest, TheReadyCallListIsATrunksThreeCalls)
{
    const CommandRun written =
        run("--write-capture " + (kExamples / "calls.json").string() + " " + capture_.string());
    ASSERT_EQ(written.status, 0) << written.err;
    const CommandRun decoded = run("--calls " + capture_.string());
    EXPECT_EQ(decoded.status, 0) << decoded.err;
    // Compared as a list, so the order of the calls counts too: channel 1 comes last.
    EXPECT_EQ(callsWithoutTimes(decoded.out),
              (std::vector<std::string>{
                  "channel,direction,category,ani,dnis,result,answered,duration,metering_pulses",
                  "2,outgoing,1,1130302001,2125550000,2,no,0.000,0",
                  "3,incoming,1,restricted,4010,1,yes,2.000,0",
                  "1,incoming,1,11987654321,4002,1,yes,3.000,0",
              }));
}

TEST_F(E1DecodeTest, TheListOfEveryMemberIsTakenWhole)
{
    const CommandRun written = run("--write-capture " + (kExamples / "every-member.json").string() +
                                   " " + capture_.string());
    ASSERT_EQ(written.status, 0) << written.err;
    const CommandRun decoded = run("--calls " + capture_.string());
    EXPECT_EQ(decoded.status, 0) << decoded.err;
    const std::vector<std::string> calls = lines(decoded.out);
    ASSERT_EQ(calls.size(), 2u) << decoded.out;
    // rfind at position 0 tests for a prefix. It stops after "yes," and so leaves the duration
    // open, like the times; the empty field is the calling number.
    EXPECT_EQ(withoutTimes(calls[1]).rfind("1,incoming,1,,2000,1,yes,", 0), 0u) << calls[1];
    // Its blocked channel and its loss of signal are heard too.
    const CommandRun events = run("--events " + capture_.string());
    // Each text begins at a comma and so leaves the time before it open. The blocked channel's
    // line names channel 5, while an alarm has that field empty.
    EXPECT_NE(events.out.find(",5,pbx,r2,13,1101\n"), std::string::npos) << events.out;
    EXPECT_NE(events.out.find(",,network,alarm,16,ON loss of signal\n"), std::string::npos);
    EXPECT_NE(events.out.find(",,network,alarm,16,OFF loss of signal\n"), std::string::npos);
}

} // namespace
} // namespace e1::test
