// SPDX-License-Identifier: Apache-2.0
#include "ambaro/dll.h"
#include "capturefixture.h"
#include "casenames.h"
#include "controlfixture.h"
#include "model/codes.h"

#include <algorithm>

namespace ambaro::test {
namespace {

// No generated traffic; one scripted call on the channel of port 1 once its
// logger exists, on boards of the R2 variant named.
std::string scriptedCall(const std::string &call, const std::string &variant = "br")
{
    return R"({"variant": ")" + variant + R"(",
               "traffic": {"callsPerMinute": 0, "alarmsPerHour": 0, "errorsPerHour": 0},
               "script": [{"wait": "logger", "port": 1}, {"call": )" +
           call + "}]}";
}

class CallFlow : public ControlFixture
{
public:
    // Arms the logger on port 1 and lets the call play to its end.
    std::vector<std::string> play(const std::string &call, const std::string &variant = "br")
    {
        create(scriptedCall(call, variant));
        enableDriver();
        EXPECT_EQ(code(this->call(dispid::CreateLogger, 1, 1)), 0);
        advance(120);
        return describe(takeEvents());
    }

    static std::vector<std::string> withoutRegister(const std::vector<std::string> &lines)
    {
        std::vector<std::string> kept;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(kept),
                     [](const std::string &line) { return !line.starts_with("MF"); });
        return kept;
    }
    static std::vector<std::string> registerOnly(const std::vector<std::string> &lines)
    {
        std::vector<std::string> kept;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(kept),
                     [](const std::string &line) { return line.starts_with("MF"); });
        return kept;
    }
};

TEST_F(CallFlow, IncomingRegisterSendsDigitsForwardOnTheFirstSpanAndAnswersBackward)
{
    const auto lines = play(R"({"port": 1, "direction": "in", "callerId": "1133224455",
                                "e1Number": "4002", "result": 1})");
    // A-5 after the first digit asks for the category (II-1) and the
    // calling number, which ends with I-15; A-1 asks for the next digits;
    // A-3 after the last one changes to group B; II-1 again; then B-1.
    const std::vector<std::string> expected = {
        "MF 1 4",  "MF 31 5", "MF 1 1",  "MF 31 5", "MF 1 1",  "MF 31 5", "MF 1 1",
        "MF 31 5", "MF 1 3",  "MF 31 5", "MF 1 3",  "MF 31 5", "MF 1 2",  "MF 31 5",
        "MF 1 2",  "MF 31 5", "MF 1 4",  "MF 31 5", "MF 1 4",  "MF 31 5", "MF 1 5",
        "MF 31 5", "MF 1 5",  "MF 31 5", "MF 1 F",  "MF 31 1", "MF 1 0",  "MF 31 1",
        "MF 1 0",  "MF 31 1", "MF 1 2",  "MF 31 3", "MF 1 1",  "MF 31 1",
    };
    EXPECT_EQ(registerOnly(lines), expected);
}

TEST_F(CallFlow, OutgoingRegisterRunsOnTheOtherSpans)
{
    const auto lines = play(R"({"port": 1, "direction": "out", "callerId": "11",
                                "e1Number": "9", "result": 2})");
    const std::vector<std::string> expected = {
        "MF 31 9", "MF 1 5", "MF 31 1", "MF 1 5", "MF 31 1", "MF 1 5",
        "MF 31 1", "MF 1 5", "MF 31 F", "MF 1 3", "MF 31 1", "MF 1 2",
    };
    EXPECT_EQ(registerOnly(lines), expected);
}

// The simulated boards' register follows the variant's meanings: Mexico's
// asks for the whole dialled number with A-1, then with A-6 for the category
// and group C, whose C-1 asks for each calling digit and C-3, after I-15,
// changes to group B.
TEST_F(CallFlow, TheRegisterAsksAsTheVariantDoes)
{
    const auto lines = play(R"({"port": 1, "direction": "in", "callerId": "73",
                                "e1Number": "42", "result": 1})",
                            "mx");
    const std::vector<std::string> expected = {
        "MF 1 4",  "MF 31 1", "MF 1 2",  "MF 31 6", "MF 1 1",  "MF 31 1", "MF 1 7",
        "MF 31 1", "MF 1 3",  "MF 31 1", "MF 1 F",  "MF 31 3", "MF 1 1",  "MF 31 1",
    };
    EXPECT_EQ(registerOnly(lines), expected);
}

// A script's result is Brazil's B-signal number; each variant sends its own
// signal of that meaning, or of the nearest meaning it has, and the logger
// statuses are those of the meaning sent.
struct ResultCase
{
    const char *name;
    const char *variant;
    int result;
    const char *bSignal; // the register's last backward signal
    std::vector<std::string> statuses;
};

void PrintTo(const ResultCase &c, std::ostream *os)
{
    *os << c.variant << " result " << c.result;
}

class ResultInVariant : public CallFlow, public ::testing::WithParamInterface<ResultCase>
{
};

TEST_P(ResultInVariant, IsSentAsTheVariantsSignalOfItsMeaning)
{
    const auto lines = play(R"({"port": 1, "direction": "in", "result": )" +
                                std::to_string(GetParam().result) + "}",
                            GetParam().variant);
    const auto digits = registerOnly(lines);
    ASSERT_FALSE(digits.empty());
    EXPECT_EQ(digits.back(), std::string("MF 31 ") + GetParam().bSignal);
    EXPECT_EQ(valuesOf(lines, "LS", 1), GetParam().statuses);
}

INSTANTIATE_TEST_SUITE_P(
    Results, ResultInVariant,
    ::testing::Values(ResultCase{"BrazilNumberChanged", "br", 3, "3", {"3"}},
                      ResultCase{"BrazilHeld", "br", 6, "6", {"6", "22", "23"}},
                      ResultCase{"ItuFreeCharged", "itu", 1, "6", {"1", "22", "23"}},
                      ResultCase{"ItuBusy", "itu", 2, "3", {"2"}},
                      ResultCase{"ItuFreeNotCharged", "itu", 5, "7", {"5", "22", "23"}},
                      ResultCase{"ItuUnallocated", "itu", 7, "5", {"7"}},
                      ResultCase{"ItuNumberChangedIsUnallocated", "itu", 3, "5", {"7"}},
                      ResultCase{"ItuHeldIsFreeCharged", "itu", 6, "6", {"1", "22", "23"}},
                      ResultCase{"ArgentinaNumberChangedIsUnallocated", "ar", 3, "5", {"7"}},
                      ResultCase{"MexicoUnallocatedIsBusy", "mx", 7, "2", {"2"}},
                      ResultCase{"MexicoNumberChangedIsBusy", "mx", 3, "2", {"2"}},
                      ResultCase{"MexicoFreeNotCharged", "mx", 5, "5", {"5", "22", "23"}},
                      ResultCase{"ChinaUnallocated", "cn", 7, "5", {"7"}},
                      ResultCase{"ChinaFreeNotCharged", "cn", 5, "7", {"5", "22", "23"}},
                      ResultCase{"ColombiaUnallocated", "co", 7, "6", {"7"}},
                      ResultCase{"ColombiaHeldIsFreeCharged", "co", 6, "1", {"1", "22", "23"}},
                      ResultCase{"VenezuelaNumberChangedIsUnallocated", "ve", 3, "5", {"7"}}),
    byName);

struct FlowCase
{
    const char *name;
    const char *call;
    std::vector<std::string> expected; // every event but the register's
    const char *variant = "br";
};

void PrintTo(const FlowCase &c, std::ostream *os)
{
    *os << printable(c.call);
}

class CallTypes : public CallFlow, public ::testing::WithParamInterface<FlowCase>
{
};

TEST_P(CallTypes, RaiseTheirLineSignalsAndLoggerStatusesInOrder)
{
    EXPECT_EQ(withoutRegister(play(GetParam().call, GetParam().variant)), GetParam().expected);
}

// Line signals: seizure 1 (ab 00) forward; acknowledgement 13 (ab 11),
// answer 5 (ab 01), clear-back 13 backward; clear-forward 9 (ab 10)
// forward; release guard 9 backward. China's have C and D 1 1: seizure 3,
// acknowledgement and clear-back 15, answer 7, clear-forward and release
// guard 11.
INSTANTIATE_TEST_SUITE_P(
    Calls, CallTypes,
    ::testing::Values(
        FlowCase{"IncomingCallerHangsUp",
                 R"({"port": 1, "direction": "in", "callerId": "1133224455", "e1Number": "4002",
                     "result": 1, "ringSeconds": 4, "holdSeconds": 30, "hangup": "caller"})",
                 {"R2 1 1", "R2 31 13", "ID 1 1133224455", "LS 1 1", "R2 31 5", "LS 1 22", "R2 1 9",
                  "LS 1 23", "R2 31 9"}},
        FlowCase{"IncomingCalledHangsUp",
                 R"({"port": 1, "direction": "in", "result": 5, "hangup": "called"})",
                 {"R2 1 1", "R2 31 13", "ID 1 1140041234", "LS 1 5", "R2 31 5", "LS 1 22",
                  "R2 31 13", "LS 1 20", "R2 1 9", "LS 1 23", "R2 31 9"}},
        FlowCase{"OutgoingCallerHangsUp",
                 R"({"port": 31, "direction": "out", "callerId": "1130302001",
                     "e1Number": "11987654321", "result": 6})",
                 {"R2 31 1", "R2 1 13", "ID 1 1130302001", "LS 1 6", "R2 1 5", "LS 1 22", "R2 31 9",
                  "LS 1 23", "R2 1 9"}},
        FlowCase{"OutgoingCalledHangsUp",
                 R"({"port": 1, "direction": "out", "hangup": "called"})",
                 {"R2 31 1", "R2 1 13", "ID 1 1140041234", "LS 1 1", "R2 1 5", "LS 1 22", "R2 1 13",
                  "LS 1 20", "R2 31 9", "LS 1 23", "R2 1 9"}},
        FlowCase{"Unanswered",
                 R"({"port": 1, "result": 1, "holdSeconds": 0, "ringSeconds": 30})",
                 {"R2 1 1", "R2 31 13", "ID 1 1140041234", "LS 1 1", "R2 1 9", "R2 31 9"}},
        FlowCase{"Busy",
                 R"({"port": 1, "result": 2})",
                 {"R2 1 1", "R2 31 13", "ID 1 1140041234", "LS 1 2", "R2 1 9", "R2 31 9"}},
        FlowCase{"NumberChanged",
                 R"({"port": 1, "direction": "out", "result": 3})",
                 {"R2 31 1", "R2 1 13", "ID 1 1140041234", "LS 1 3", "R2 31 9", "R2 1 9"}},
        FlowCase{"Congestion",
                 R"({"port": 1, "result": 4})",
                 {"R2 1 1", "R2 31 13", "ID 1 1140041234", "LS 1 4", "R2 1 9", "R2 31 9"}},
        FlowCase{"Vacant",
                 R"({"port": 1, "result": 7})",
                 {"R2 1 1", "R2 31 13", "ID 1 1140041234", "LS 1 7", "R2 1 9", "R2 31 9"}},
        FlowCase{"ChinaCalledHangsUp",
                 R"({"port": 1, "direction": "in", "hangup": "called"})",
                 {"R2 1 3", "R2 31 15", "ID 1 1140041234", "LS 1 1", "R2 31 7", "LS 1 22",
                  "R2 31 15", "LS 1 20", "R2 1 11", "LS 1 23", "R2 31 11"},
                 "cn"}),
    byName);

TEST_F(CallFlow, TheCallsDirectionAndNumbersCanBeReadOnBothSpans)
{
    play(R"({"port": 1, "direction": "out", "callerId": "1130302001", "e1Number": "11987654321"})");
    for (const int port : {1, 31}) {
        EXPECT_EQ(code(call(dispid::GetCallDirection, port)), 0);
        char buffer[257];
        EXPECT_EQ(mr_GetE1Number(port, buffer), 0);
        EXPECT_EQ(std::string(buffer), "11987654321");
        EXPECT_EQ(mr_GetCallerId(port, buffer), 0);
        EXPECT_EQ(std::string(buffer), "1130302001");
    }
    EXPECT_EQ(code(call(dispid::GetCallDirection, 2)), 0);
    char buffer[257];
    EXPECT_EQ(mr_GetCallerId(2, buffer), code::NoCall);
}

TEST_F(CallFlow, AnIncomingCallIsReportedAsIncomingFromSeizure)
{
    create(scriptedCall(R"({"port": 1, "direction": "in"})"));
    enableDriver();
    ASSERT_EQ(code(call(dispid::CreateLogger, 1, 1)), 0);
    advance(0.01);
    EXPECT_EQ(code(call(dispid::GetCallDirection, 1)), 1);
}

TEST_F(CallFlow, TheRingAndHoldTimesAreKept)
{
    create(scriptedCall(R"({"port": 1, "ringSeconds": 6, "holdSeconds": 20})"));
    enableDriver();
    ASSERT_EQ(code(call(dispid::CreateLogger, 1, 1)), 0);
    double status = -1, ready = -1, off = -1;
    for (double t = 0.1; t < 40 && off < 0; t += 0.1) {
        advance(0.1);
        for (const std::string &line : describe(takeEvents())) {
            if (line == "LS 1 1")
                status = t;
            if (line == "LS 1 22")
                ready = t;
            if (line == "LS 1 23")
                off = t;
        }
    }
    EXPECT_NEAR(ready - status, 6, 0.15);
    EXPECT_NEAR(off - ready, 20, 0.15);
}

TEST_F(CallFlow, WithoutALoggerOnlySignallingComes)
{
    create(scriptedCall(R"({"port": 1, "direction": "in", "callerId": "1133224455"})"));
    enableDriver();
    ASSERT_EQ(code(call(dispid::CreateLogger, 1, 1)), 0);
    ASSERT_EQ(code(call(dispid::DestroyLogger, 1)), 0);
    advance(120);
    const auto lines = withoutRegister(describe(takeEvents()));
    const std::vector<std::string> expected = {"R2 1 1",  "R2 31 13", "ID 1 1133224455",
                                               "R2 31 5", "R2 1 9",   "R2 31 9"};
    EXPECT_EQ(lines, expected);
}

TEST_F(CallFlow, WithoutTheDriverNothingComes)
{
    create(R"({"traffic": {"callsPerMinute": 60, "alarmsPerHour": 3600, "errorsPerHour": 3600},
               "script": [{"call": {"port": 1}}]})");
    advance(600);
    EXPECT_TRUE(takeEvents().empty());
}

TEST_F(CallFlow, AScriptedCallOnABusyChannelWaitsForIt)
{
    create(R"({"traffic": {"callsPerMinute": 0, "alarmsPerHour": 0, "errorsPerHour": 0},
               "script": [{"wait": "logger", "port": 1},
                          {"call": {"port": 1, "holdSeconds": 5}},
                          {"call": {"port": 31, "result": 2}}]})");
    enableDriver();
    ASSERT_EQ(code(call(dispid::CreateLogger, 1, 1)), 0);
    advance(120);
    std::vector<std::string> statuses;
    for (const std::string &line : describe(takeEvents())) {
        if (line.starts_with("LS"))
            statuses.push_back(line);
    }
    EXPECT_EQ(statuses, (std::vector<std::string>{"LS 1 1", "LS 1 22", "LS 1 23", "LS 1 2"}));
}

} // namespace
} // namespace ambaro::test
