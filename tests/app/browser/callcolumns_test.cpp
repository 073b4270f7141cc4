// SPDX-License-Identifier: Apache-2.0
#include "browser/callcolumns.h"

#include "callstore/columns.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

struct DurationCase
{
    const char *name;
    calls::Time span;
    const char *text;
};

class Duration : public ::testing::TestWithParam<DurationCase>
{
};

TEST_P(Duration, IsMinutesAndSecondsRoundedDown)
{
    EXPECT_EQ(durationText(GetParam().span).toStdString(), GetParam().text);
}

// A span under a second keeps its tenths: it was not nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, Duration,
    ::testing::Values(DurationCase{"Nothing", 0, "00:00"},
                      DurationCase{"SixTenths", calls::milliseconds(600), "00:00.6"},
                      DurationCase{"UnderASecond", calls::milliseconds(999), "00:00.9"},
                      DurationCase{"UnderATenth", calls::milliseconds(40), "00:00.0"},
                      DurationCase{"ASecond", calls::seconds(1), "00:01"},
                      DurationCase{"SecondAndAHalf", calls::milliseconds(1500), "00:01"},
                      DurationCase{"MinuteAndFive", calls::seconds(65), "01:05"},
                      DurationCase{"OverTwoHours", calls::seconds(7500), "125:00"}),
    [](const auto &info) { return std::string(info.param.name); });

class DurationInTenths : public ::testing::TestWithParam<DurationCase>
{
};

TEST_P(DurationInTenths, IsMinutesSecondsAndTenthsRoundedDown)
{
    EXPECT_EQ(durationTextInTenths(GetParam().span).toStdString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DurationInTenths,
    ::testing::Values(DurationCase{"Nothing", 0, "00:00.0"},
                      DurationCase{"SixTenths", calls::milliseconds(600), "00:00.6"},
                      DurationCase{"SecondAndAHalf", calls::milliseconds(1500), "00:01.5"},
                      DurationCase{"MinuteAndFive", calls::milliseconds(65'099), "01:05.0"},
                      DurationCase{"OverTwoHours", calls::seconds(7500), "125:00.0"}),
    [](const auto &info) { return std::string(info.param.name); });

struct ResultCase
{
    const char *name;
    bool answered;
    std::optional<int> bSignal;
    const char *result;
    const char *bSignalText;
    // The variant the call's B signal is numbered in.
    const char *variant = "br";
};

class Result : public ::testing::TestWithParam<ResultCase>
{
};

// Whether the call was answered, and apart what its B signal told of the
// called line in the call's variant, as the status pane words it: a free
// line that did not answer is not answered.
TEST_P(Result, IsAnsweredOrNotAndTheBSignalsMeaningApart)
{
    calls::CallRecord call;
    if (GetParam().answered)
        call.answer = calls::seconds(5);
    call.bSignal = GetParam().bSignal;
    call.variant = GetParam().variant;
    EXPECT_EQ(resultText(call), QString::fromUtf8(GetParam().result));
    EXPECT_EQ(bSignalText(call), QString::fromUtf8(GetParam().bSignalText));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Result,
    ::testing::Values(
        ResultCase{"Answered", true, 1, "Atendida", "Linha de Assinante Livre com Tarifação"},
        ResultCase{"FreeLineNotAnswered", false, 1, "Não atendida",
                   "Linha de Assinante Livre com Tarifação"},
        ResultCase{"Busy", false, 2, "Não atendida", "Ocupada"},
        ResultCase{"Congestion", false, 4, "Não atendida", "Congestionamento"},
        ResultCase{"Vacant", false, 7, "Não atendida", "Nível ou Numero Vago"},
        ResultCase{"UnknownSignal", false, 9, "Não atendida", "B-9"},
        ResultCase{"NoSignal", false, std::nullopt, "Não atendida", ""},
        ResultCase{"MexicosBusy", false, 2, "Não atendida", "Ocupada", "mx"},
        ResultCase{"MexicosSignalOfNoMeaning", false, 7, "Não atendida", "B-7", "mx"},
        ResultCase{"ChinasUnallocated", false, 5, "Não atendida", "Nível ou Numero Vago", "cn"},
        ResultCase{"ChinasFreeWithoutCharge", true, 7, "Atendida", "Assinante Livre sem tarifação",
                   "cn"},
        ResultCase{"TheITUsBusy", false, 3, "Não atendida", "Ocupada", "itu"},
        ResultCase{"AVariantOfNoName", false, 1, "Não atendida", "B-1", "pt"}),
    [](const auto &info) { return std::string(info.param.name); });

// A board's call is on a board and a port; one heard outside the boards
// (e1decode's, the capture service's: board 0, port 0) on the trunk its
// site decoded, with no port.
TEST(Trunk, IsTheBoardOrTheSiteThatDecodedTheCall)
{
    calls::StoredCall onBoard;
    onBoard.site = "Matriz";
    onBoard.call.board = 2;
    onBoard.call.port = 67;
    onBoard.call.channel = 7;
    EXPECT_EQ(trunkText(onBoard), "Placa 2");
    EXPECT_EQ(portText(onBoard.call), "67");
    EXPECT_EQ(cellText(onBoard, CallColumn::Channel), "7");

    calls::StoredCall decoded;
    decoded.site = "servidor-e1";
    decoded.call.channel = 12;
    EXPECT_EQ(trunkText(decoded), "servidor-e1");
    EXPECT_EQ(portText(decoded.call), "");
    EXPECT_EQ(cellText(decoded, CallColumn::Port), "");
    EXPECT_EQ(cellText(decoded, CallColumn::Channel), "12");
}

TEST(RecordingMark, TellsRecordedAndRemoved)
{
    calls::StoredCall call;
    EXPECT_EQ(recordingText(call), "");
    call.call.recording = "08/GLogger1-20261201_080000.wav";
    EXPECT_EQ(recordingText(call), "Gravada");
    call.recordingRemoved = calls::seconds(1);
    EXPECT_EQ(recordingText(call), "Removida");
}

// Each column of a call is shown by a column of the browser or said to be
// left out, once: a column added to the store's table fails here until the
// browser decides.
TEST(BrowserColumns, NameEveryColumnOfACallOnce)
{
    std::multiset<std::string> named;
    for (int column = 0; column < kCallColumnCount; ++column)
        for (const std::string_view name : storeColumnsShown(static_cast<CallColumn>(column)))
            named.emplace(name);
    for (const std::string_view name : storeColumnsNotShown())
        named.emplace(name);
    std::multiset<std::string> calls;
    for (const calls::Column &column : calls::kColumns)
        if (calls::isCallColumn(column))
            calls.emplace(column.name);
    EXPECT_EQ(named, calls);
}

TEST(BrowserColumns, ThePulsesAreHiddenUntilAskedFor)
{
    EXPECT_EQ(columnTitle(CallColumn::MeteringPulses), "Pulsos");
    EXPECT_EQ(columnKey(CallColumn::MeteringPulses), "metering_pulses");
    EXPECT_FALSE(sortColumnOf(CallColumn::MeteringPulses));
    for (int column = 0; column < kCallColumnCount; ++column)
        EXPECT_EQ(shownByDefault(static_cast<CallColumn>(column)),
                  column != static_cast<int>(CallColumn::MeteringPulses));
}

} // namespace
