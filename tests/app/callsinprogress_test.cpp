// SPDX-License-Identifier: Apache-2.0
// What the window makes of a port's events: one record per call, handed on
// when the call ends.
#include "windowfixture.h"

#include "ambaro/dispids.h"
#include "modulestate.h"

namespace id = ambaro::dispid;

namespace {
constexpr int kSeizure = 0b0001;
constexpr int kAcknowledged = 0b1101;
constexpr int kAnswer = 0b0101;
constexpr int kIdle = 0b1001;
// 2024-01-31T14:23:05Z, where the fixture's clock starts.
constexpr calls::Time kStart = 1'706'710'985'000'000;
} // namespace

class CallRecords : public WindowFixture
{
protected:
    CallRecords()
    {
        openWindow();
        QObject::connect(&window(), &TForm1Cls::callEnded,
                         [this](const calls::CallRecord &call) { ended.push_back(call); });
    }

    void line(int port, int abcd)
    {
        raise(id::OnR2Received, {static_cast<std::int16_t>(port), static_cast<std::int16_t>(abcd)});
    }
    void logger(int port, int status)
    {
        raise(id::OnLoggerEvent,
              {static_cast<std::int16_t>(port), static_cast<std::int16_t>(status)});
    }
    void at(int minute, int second) { setClock(2024, 1, 31, 14, minute, second); }

    std::vector<calls::CallRecord> ended;
};

TEST_F(CallRecords, AnAnsweredCallFromItsSeizureToItsLineOff)
{
    e1Numbers[5] = "4002";
    callerIds[5] = "1133224455";
    control().answer(id::GetCallDirection, std::int16_t{1});

    line(5, kSeizure);
    line(35, kAcknowledged);
    raise(id::OnDigitDetected, {std::int16_t{5}, std::int16_t{'4'}});
    raise(id::OnCallerID, {std::int16_t{5}, std::u16string(u"1133224455")});
    logger(5, 1);
    at(23, 9);
    logger(5, 22);
    EXPECT_TRUE(ended.empty()) << "the call goes on";
    at(24, 35);
    logger(5, 23);

    ASSERT_EQ(ended.size(), 1u);
    const calls::CallRecord &call = ended[0];
    EXPECT_EQ(call.board, 1);
    EXPECT_EQ(call.port, 5);
    EXPECT_EQ(call.channel, 5);
    EXPECT_EQ(call.direction, calls::Direction::Incoming);
    EXPECT_EQ(call.seizure, kStart);
    EXPECT_EQ(call.answer, kStart + calls::seconds(4));
    EXPECT_EQ(call.end, kStart + calls::seconds(90));
    EXPECT_EQ(call.clear, call.end);
    EXPECT_EQ(call.clearedBy, calls::Party::Caller);
    EXPECT_EQ(call.callingNumber, "1133224455");
    EXPECT_EQ(call.dialledNumber, "4002");
    EXPECT_EQ(call.bSignal, 1);
    EXPECT_EQ(call.recording, "14/GLogger05-20240131_142309.wav");

    line(5, kIdle);
    line(35, kIdle);
    EXPECT_EQ(ended.size(), 1u) << "the release after line off is no call of its own";
}

TEST_F(CallRecords, AnUnansweredCallEndsWhenBothDirectionsAreIdle)
{
    // An outgoing call on board 2, channel 7: the PBX seizes on the second span.
    e1Numbers[67] = "21255500";
    callerIds[67] = "1130302001";
    line(97, kSeizure);
    line(67, kAcknowledged);
    logger(67, 2);
    at(23, 20);
    line(97, kIdle);
    EXPECT_TRUE(ended.empty()) << "the network's side still holds the line";
    at(23, 21);
    line(67, kIdle);

    ASSERT_EQ(ended.size(), 1u);
    const calls::CallRecord &call = ended[0];
    EXPECT_EQ(call.board, 2);
    EXPECT_EQ(call.port, 67);
    EXPECT_EQ(call.channel, 7);
    EXPECT_EQ(call.direction, calls::Direction::Outgoing);
    EXPECT_FALSE(call.answered());
    EXPECT_FALSE(call.clear);
    EXPECT_EQ(call.bSignal, 2);
    EXPECT_EQ(call.callingNumber, "1130302001") << "the numbers its register carried";
    EXPECT_EQ(call.dialledNumber, "21255500");
    EXPECT_EQ(call.end, kStart + calls::seconds(16));
    EXPECT_TRUE(call.recording.empty());
}

// A call whose line ready came before its port's logger was armed is
// still answered: the called side's answer signal says so.
TEST_F(CallRecords, TheAnswerSignalAnswersACallWhoseLineReadyWentUnheard)
{
    line(5, kSeizure);
    line(35, kAcknowledged);
    at(23, 8);
    line(35, kAnswer);
    at(23, 40);
    line(5, kIdle);
    line(35, kIdle);

    ASSERT_EQ(ended.size(), 1u);
    EXPECT_TRUE(ended[0].answered());
    EXPECT_EQ(ended[0].answer, kStart + calls::seconds(3));
    EXPECT_EQ(ended[0].clear, kStart + calls::seconds(35));
    EXPECT_EQ(ended[0].direction, calls::Direction::Incoming);
}

TEST_F(CallRecords, TheCalledPartyWhoHangsUpFirstClearsTheCall)
{
    line(12, kSeizure);
    logger(12, 22);
    at(23, 30);
    logger(12, 20);
    at(23, 31);
    logger(12, 21);
    at(23, 40);
    logger(12, 20);
    at(23, 42);
    logger(12, 23);

    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].clearedBy, calls::Party::Called);
    EXPECT_EQ(ended[0].clear, kStart + calls::seconds(35)) << "the last clear-back, not the first";
}

TEST_F(CallRecords, ABlockedChannelIsNoCall)
{
    line(40, kAcknowledged);
    line(40, kIdle);
    EXPECT_TRUE(ended.empty());
}

// A call the window stops hearing ("Desativa Logger", "Finaliza Ambaro") is
// kept as far as it was heard, its end where the hearing stopped.
TEST_F(CallRecords, ACallNoLongerHeardEndsWhereTheLoggingStopped)
{
    NumBoards = 1;
    control().answer(id::GetCallDirection, std::int16_t{1});
    line(5, kSeizure);
    at(23, 9);
    logger(5, 22);
    line(12, kSeizure);
    at(23, 30);
    window().btnLoggerOff->click();

    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[0].port, 5);
    EXPECT_EQ(ended[0].answer, kStart + calls::seconds(4));
    EXPECT_EQ(ended[0].end, kStart + calls::seconds(25));
    EXPECT_EQ(ended[0].clear, ended[0].end);
    EXPECT_FALSE(ended[0].recording.empty());
    EXPECT_EQ(ended[1].port, 12);
    EXPECT_FALSE(ended[1].answered());

    line(7, kSeizure);
    at(24, 0);
    window().btnFinaliza->click();
    ASSERT_EQ(ended.size(), 3u);
    EXPECT_EQ(ended[2].port, 7);
    EXPECT_EQ(ended[2].end, kStart + calls::seconds(55));
}
