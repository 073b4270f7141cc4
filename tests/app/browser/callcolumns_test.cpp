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

INSTANTIATE_TEST_SUITE_P(
    Table, Duration,
    ::testing::Values(DurationCase{"Nothing", 0, "00:00"},
                      DurationCase{"UnderASecond", calls::milliseconds(999), "00:00"},
                      DurationCase{"MinuteAndFive", calls::seconds(65), "01:05"},
                      DurationCase{"OverTwoHours", calls::seconds(7500), "125:00"}),
    [](const auto &info) { return std::string(info.param.name); });

struct ResultCase
{
    const char *name;
    bool answered;
    std::optional<int> bSignal;
    const char *text;
};

class Result : public ::testing::TestWithParam<ResultCase>
{
};

TEST_P(Result, IsAnsweredOrTheBSignalsMeaning)
{
    calls::CallRecord call;
    if (GetParam().answered)
        call.answer = calls::seconds(5);
    call.bSignal = GetParam().bSignal;
    EXPECT_EQ(resultText(call), QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Table, Result,
                         ::testing::Values(ResultCase{"Answered", true, 1, "Atendida"},
                                           ResultCase{"Busy", false, 2, "Ocupada"},
                                           ResultCase{"Congestion", false, 4, "Congestionamento"},
                                           ResultCase{"Vacant", false, 7, "Nível ou Numero Vago"},
                                           ResultCase{"UnknownSignal", false, 9, "B-9"},
                                           ResultCase{"NoSignal", false, std::nullopt,
                                                      "Não atendida"}),
                         [](const auto &info) { return std::string(info.param.name); });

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
