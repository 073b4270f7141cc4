// SPDX-License-Identifier: Apache-2.0
#include "ambaro/dll.h"
#include "capturefixture.h"
#include "casenames.h"
#include "model/codes.h"

#include <fstream>

namespace ambaro::test {
namespace {

using calls::Direction;

// Checks that a capture file, played back through a board, gives the events and answers of the
// call planned into it. Each test plans a call, writes it with writeCapture, hands the files to
// createWithCaptures and collects event lines from replay. The expectations then pick out
// statuses, caller ID, R2 codes and digits by port. The DLL functions are asked after the replay,
// so their answers are checked against the same plan.
std::string text(const char *buffer)
{
    return std::string(buffer);
}

// One call on a trunk, and what its board must raise.
struct CallCase
{
    const char *name;
    int board; // 0-based: the capture's place in the list
    int channel;
    calls::Direction direction;
    // The planned B signal. It must come back as the last backward digit, and in the listed cases
    // it is also the first line status.
    int result;
    bool answered;
    calls::Party clears;
    std::vector<std::string> statuses;
    std::vector<std::string> forwardLine;
    std::vector<std::string> backwardLine;
};

// GoogleTest finds this by argument-dependent lookup; without it a failure would show the struct's
// raw bytes, pointers included.
void PrintTo(const CallCase &c, std::ostream *os)
{
    *os << c.name;
}

class CaptureCall : public CaptureFixture, public ::testing::WithParamInterface<CallCase>
{
};

TEST_P(CaptureCall, RaisesTheSimulatedBoardsEventsOnTheChannelsPorts)
{
    const CallCase &c = GetParam();
    e1::CallPlan planned = plannedCall(c.channel, c.direction, 0.2);
    planned.bSignal = c.result;
    planned.answered = c.answered;
    planned.clears = c.clears;
    e1::CapturePlan plan;
    plan.calls = {planned};
    std::vector<std::filesystem::path> files;
    // A board's number is its file's place in the list, so the boards before the tested one get an
    // empty one-second capture. For board 1 that means trunk0 without calls and trunk1 with the
    // call.
    for (int board = 0; board <= c.board; ++board) {
        e1::CapturePlan each = plan;
        if (board != c.board)
            each.calls.clear(), each.seconds = 1;
        files.push_back(writeCapture(each, "trunk" + std::to_string(board) + ".e1cap"));
    }
    createWithCaptures(files);
    const auto lines = replay(20);

    const int first = c.board * kPortsPerBoard + c.channel;
    const int second = first + kChannelsPerBoard;
    const bool incoming = c.direction == calls::Direction::Incoming;
    // A channel has two ports, kChannelsPerBoard apart. Forward signals belong to the lower port
    // on an incoming call and to the upper one on an outgoing call: with 30 channels a board,
    // channel 17 outgoing has forward on 47 and backward on 17.
    const int forward = incoming ? first : second;
    const int backward = incoming ? second : first;

    EXPECT_EQ(valuesOf(lines, "LS", first), c.statuses);
    EXPECT_EQ(valuesOf(lines, "ID", first), std::vector<std::string>{planned.callingNumber});
    EXPECT_EQ(valuesOf(lines, "R2", forward), c.forwardLine);
    EXPECT_EQ(valuesOf(lines, "R2", backward), c.backwardLine);
    // The compelled register: the first digit; A-5 asks for the category and
    // each calling digit; I-15 ends them; A-1 asks for each further digit
    // and A-3 follows the last; the category again; the B signal.
    const std::string &dnis = planned.dialledNumber;
    // With calling number 1130 and dialled number 5678, forward is 5, 1, 1130, F, 678, 1 and
    // backward is six 5s, three 1s, 3 and the B signal. Both come to 11 digits, since each forward
    // digit is answered by one backward digit.
    EXPECT_EQ(digitsOf(lines, forward),
              dnis.substr(0, 1) + "1" + planned.callingNumber + "F" + dnis.substr(1) + "1");
    EXPECT_EQ(digitsOf(lines, backward), std::string(planned.callingNumber.size() + 2, '5') +
                                             std::string(dnis.size() - 1, '1') + "3" +
                                             std::to_string(c.result));
    // The board's last event: the end of the capture is a loss of signal.
    ASSERT_FALSE(lines.empty());
    // Events number the boards from 1, hence the added 1.
    EXPECT_EQ(lines.back(), "AL " + std::to_string(c.board + 1) + " 0 16 1");

    // The three queries use both of the channel's ports, so either port must lead to the call.
    EXPECT_EQ(code(call(dispid::GetCallDirection, second)), incoming ? 1 : 0);
    char buffer[257] = {};
    ASSERT_EQ(mr_GetE1Number(first, buffer), 0);
    EXPECT_EQ(text(buffer), dnis);
    ASSERT_EQ(mr_GetCallerId(second, buffer), 0);
    EXPECT_EQ(text(buffer), planned.callingNumber);
}

// The R2 values are the ABCD bits read as a number, so 1101 is 13. A backward 5 appears only in
// the answered cases, and a second 13, with status 20, only where the called party clears first.
INSTANTIATE_TEST_SUITE_P(Calls, CaptureCall,
                         ::testing::Values(CallCase{"incoming answered caller clears",
                                                    0,
                                                    1,
                                                    calls::Direction::Incoming,
                                                    1,
                                                    true,
                                                    calls::Party::Caller,
                                                    {"1", "22", "23"},
                                                    {"1", "9"},
                                                    {"13", "5", "9"}},
                                           CallCase{"outgoing answered called clears",
                                                    0,
                                                    17,
                                                    calls::Direction::Outgoing,
                                                    5,
                                                    true,
                                                    calls::Party::Called,
                                                    {"5", "22", "20", "23"},
                                                    {"1", "9"},
                                                    {"13", "5", "13", "9"}},
                                           CallCase{"incoming busy",
                                                    0,
                                                    30,
                                                    calls::Direction::Incoming,
                                                    2,
                                                    false,
                                                    calls::Party::Caller,
                                                    {"2"},
                                                    {"1", "9"},
                                                    {"13", "9"}},
                                           CallCase{"second board outgoing answered",
                                                    1,
                                                    5,
                                                    calls::Direction::Outgoing,
                                                    1,
                                                    true,
                                                    calls::Party::Caller,
                                                    {"1", "22", "23"},
                                                    {"1", "9"},
                                                    {"13", "5", "9"}}),
                         byName);

// A Chinese trunk's line codes and register requests are not Brazil's: the
// board reads them as its entry's variant says.
TEST_F(CaptureFixture, ABoardReadsItsEntrysVariant)
{
    const e1::CallPlan planned = plannedCall(3, Direction::Incoming, 0.2);
    e1::CapturePlan plan;
    plan.variant = &e1::kChina;
    plan.calls = {planned};
    // The variant must be given twice: the plan decides how the capture is written, the entry how
    // the board reads it. The last argument starts with a comma because it continues the entry's
    // JSON.
    createWithCaptures({writeCapture(plan, "china.e1cap")}, {}, R"(, "variant": "cn")");
    const auto lines = replay(20);

    EXPECT_EQ(valuesOf(lines, "ID", 3), std::vector<std::string>{planned.callingNumber});
    EXPECT_EQ(valuesOf(lines, "LS", 3), (std::vector<std::string>{"1", "22", "23"}));
    char buffer[257] = {};
    ASSERT_EQ(mr_GetE1Number(3, buffer), 0);
    EXPECT_EQ(text(buffer), planned.dialledNumber);
}

} // namespace
} // namespace ambaro::test
