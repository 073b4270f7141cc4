// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "filebytes.h"
#include "takennames.h"
#include "windowfixture.h"

#include "ambaro/dispids.h"
#include "modulestate.h"

#include <fstream>

namespace id = ambaro::dispid;

class CallMonitoring : public WindowFixture
{
protected:
    CallMonitoring()
    {
        openWindow();
        window().memStatus->clearLines();
        control().clearJournal();
    }

    void logger(int port, std::int16_t status)
    {
        raise(id::OnLoggerEvent, {static_cast<std::int16_t>(port), status});
    }
    void lineReady(int port) { logger(port, 22); }
    void lineOff(int port) { logger(port, 23); }

    std::vector<std::string> lines() { return withoutTime(statusLines()); }
    std::string recording(const char *name) const { return (folder() / name).string(); }
};

TEST_F(CallMonitoring, TheRoadOfOneCall)
{
    e1Numbers[5] = "4002";
    callerIds[5] = "1133224455";
    control().answer(id::GetCallDirection, std::int16_t{1});

    lineReady(5);
    const std::string file = recording("14/GLogger05-20240131_142305.wav");
    EXPECT_EQ(control().journal(),
              (std::vector<std::string>{"mr_GetE1Number(5)", "mr_GetCallerId(5)",
                                        "GetCallDirection(5)", "EnableInputBuffer(5,1)",
                                        "RecordFile(5,\"" + file + "\",\"\")"}));
    EXPECT_TRUE(std::filesystem::is_directory(folder() / "14"));
    EXPECT_EQ(incomingLines().back(),
              "<14:23:05>(Porta 5) " +
                  cp("(OnLoggerEvent) - Entrante(ID: 1133224455, E1 Nº: 4002)"));
    EXPECT_EQ(outgoingLines(), std::vector<std::string>{""});
    EXPECT_DOUBLE_EQ(PortCalls[4].StartTime, 45322.0 + (14 * 3600 + 23 * 60 + 5) / 86400.0);

    raise(id::OnRecordStart, {std::int16_t{5}});
    EXPECT_EQ(window().lblCanaisEmGravacao->text(), "1");
    raise(id::OnCallerID, {std::int16_t{5}, std::u16string(u"1133224455")});
    raise(id::OnR2Received, {std::int16_t{35}, std::int16_t{13}});
    raise(id::OnDigitDetected, {std::int16_t{5}, std::int16_t{'4'}});

    setClock(2024, 1, 31, 14, 24, 35);
    control().clearJournal();
    lineOff(5);
    EXPECT_EQ(control().journal(), std::vector<std::string>{"StopRecordFile(5)"});
    EXPECT_NEAR(PortCalls[4].Duration * 86400.0, 90.0, 1e-3);
    EXPECT_EQ(PortCalls[4].CallCount, 1);

    raise(id::OnRecordStop, {std::int16_t{5}, std::int16_t{0}});
    EXPECT_EQ(control().journal(),
              (std::vector<std::string>{"StopRecordFile(5)", "DisableInputBuffer(5)"}));
    EXPECT_EQ(window().lblCanaisEmGravacao->text(), "0");

    EXPECT_EQ(
        statusLines(),
        (std::vector<std::string>{
            "<14:23:05>(Porta 5) (OnLoggerEvent) - Logger LineReady Entrante(Caller ID: "
            "1133224455, E1 Number: 4002)",
            "<14:23:05>(Porta 5) " + cp("(OnLoggerEvent) - Iniciando gravação"),
            "<14:23:05>(Porta 5) (OnRecordStart) - Gravando...",
            "<14:23:05>(Porta 5) (OnCallerID) - CallerID:1133224455",
            "<14:23:05>(Porta 35) R2 ---> 13", "<14:23:05>(Porta 5) MF ---------------------> 4",
            "<14:24:35>(Porta 5) (OnLoggerEvent) - Logger LineOff",
            "<14:24:35>(Porta 5) " + cp("(OnLoggerEvent) - Gravação finalizada"),
            "<14:24:35>(Porta 5) 1", "<14:24:35>(Porta 5) (OnRecordStop) - Parou de gravar",
            "<14:24:35>(Porta 5) (OnRecordStop) - InputBuffer desabilitado com sucesso"}));
}

struct StatusCase
{
    std::int16_t status;
    bool line;
};

std::string caseName(const StatusCase &c)
{
    return "Status" + numberName(c.status);
}

// Listed, and named in ctest, by its name rather than its bytes.
void PrintTo(const StatusCase &c, std::ostream *out)
{
    *out << caseName(c);
}

class EveryLoggerStatus : public CallMonitoring, public ::testing::WithParamInterface<StatusCase>
{
};

// A B signal ends the register: the window reads the call's numbers from
// the DLL for the call store, and asks the control nothing.
TEST_P(EveryLoggerStatus, WritesOneLineOrNothingAndAsksTheControlNothing)
{
    logger(35, GetParam().status);
    const bool bSignal = GetParam().status >= 1 && GetParam().status <= 7;
    const std::vector<std::string> numbersRead = {"mr_GetE1Number(35)", "mr_GetCallerId(35)"};
    EXPECT_EQ(control().journal(), bSignal ? numbersRead : std::vector<std::string>{});
    EXPECT_EQ(lines().size(), GetParam().line ? 1 : 0);
    if (GetParam().line) {
        EXPECT_TRUE(lines()[0].starts_with("(Porta 35) (OnLoggerEvent) - "));
    }
    EXPECT_EQ(PortCalls[34].CallCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, EveryLoggerStatus,
                         ::testing::Values(StatusCase{1, true}, StatusCase{2, true},
                                           StatusCase{3, true}, StatusCase{4, true},
                                           StatusCase{5, true}, StatusCase{6, true},
                                           StatusCase{7, true}, StatusCase{20, true},
                                           StatusCase{21, true}, StatusCase{0, false},
                                           StatusCase{8, false}, StatusCase{19, false},
                                           StatusCase{24, false}, StatusCase{100, false},
                                           StatusCase{-1, false}, StatusCase{32767, false}),
                         byCaseName);

TEST_F(CallMonitoring, OnlyDirectionOneIsIncoming)
{
    for (const std::int16_t direction : {1, 0, 2, -3}) {
        control().answer(id::GetCallDirection, direction);
        lineReady(7);
    }
    EXPECT_EQ(incomingLines().size(), 2);
    EXPECT_EQ(outgoingLines().size(), 4);
    EXPECT_EQ(outgoingLines()[1],
              "<14:23:05>(nPort 7) (OnLoggerEvent) - Sainte(ID: , E1 " + cp("Nº") + ": )");
    EXPECT_EQ(lines()[2],
              "(Porta 7) (OnLoggerEvent) - Logger LineReady Sainte(Caller ID: , E1 Number: )");
}

TEST_F(CallMonitoring, LibraryTextsAreBoundedByTheirBuffer)
{
    const std::string e1(257, '4');
    e1Numbers[9] = e1 + "overflow";
    callerIds[9] = std::string(257, '1') + "overflow";
    lineReady(9);
    EXPECT_EQ(lines()[0], "(Porta 9) (OnLoggerEvent) - Logger LineReady Sainte(Caller ID: " +
                              std::string(257, '1') + ", E1 Number: " + e1 + ")");
}

TEST_F(CallMonitoring, ACallerIdTheLibraryDoesNotWriteIsEmptyNotTheE1Number)
{
    e1Numbers[9] = "4002";
    control().answer(id::GetCallDirection, std::int16_t{1});
    lineReady(9);
    EXPECT_EQ(
        lines()[0],
        "(Porta 9) (OnLoggerEvent) - Logger LineReady Entrante(Caller ID: , E1 Number: 4002)");
    EXPECT_EQ(incomingLines()[1],
              "<14:23:05>(Porta 9) " + cp("(OnLoggerEvent) - Entrante(ID: , E1 Nº: 4002)"));
}

TEST_F(CallMonitoring, EachLineReadyReadsItsOwnTexts)
{
    e1Numbers[9] = "123456";
    callerIds[9] = "AB";
    lineReady(9);
    e1Numbers.erase(9);
    callerIds.erase(9);
    lineReady(9);
    EXPECT_EQ(lines()[2],
              "(Porta 9) (OnLoggerEvent) - Logger LineReady Sainte(Caller ID: , E1 Number: )");
    EXPECT_EQ(
        lines()[0],
        "(Porta 9) (OnLoggerEvent) - Logger LineReady Sainte(Caller ID: AB, E1 Number: 123456)");
}

struct SwitchCase
{
    const char *name;
    bool tickedAtLineReady;
    bool tickedAtLineOff;
};

// Listed, and named in ctest, by its name rather than its bytes.
void PrintTo(const SwitchCase &c, std::ostream *out)
{
    *out << c.name;
}

class RecordingSwitch : public CallMonitoring, public ::testing::WithParamInterface<SwitchCase>
{
};

TEST_P(RecordingSwitch, LineOffStopsTheRecordingOfTheCallOnlyWhenOneWasStarted)
{
    window().CheckBox1->setChecked(GetParam().tickedAtLineReady);
    lineReady(12);
    EXPECT_EQ(control().journal(id::RecordFile).size(), GetParam().tickedAtLineReady ? 1 : 0);
    EXPECT_EQ(control().journal(id::EnableInputBuffer),
              std::vector<std::string>{"EnableInputBuffer(12,1)"});
    EXPECT_TRUE(std::filesystem::is_directory(folder() / "14"))
        << "the hour folder is made all the same";
    EXPECT_GT(PortCalls[11].StartTime, 0);

    window().CheckBox1->setChecked(GetParam().tickedAtLineOff);
    window().memStatus->clearLines();
    lineOff(12);
    std::vector<std::string> expected = {"(Porta 12) (OnLoggerEvent) - Logger LineOff"};
    if (GetParam().tickedAtLineReady) {
        EXPECT_EQ(control().journal(id::StopRecordFile),
                  std::vector<std::string>{"StopRecordFile(12)"});
        expected.push_back(cp("(Porta 12) (OnLoggerEvent) - Gravação finalizada"));
    } else {
        EXPECT_TRUE(control().journal(id::StopRecordFile).empty());
    }
    expected.push_back("(Porta 12) 1");
    EXPECT_EQ(lines(), expected) << "counted whether recorded or not";
    EXPECT_EQ(PortCalls[11].CallCount, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, RecordingSwitch,
                         ::testing::Values(SwitchCase{"TickedThroughout", true, true},
                                           SwitchCase{"UntickedDuringTheCall", true, false},
                                           SwitchCase{"TickedDuringTheCall", false, true},
                                           SwitchCase{"UntickedThroughout", false, false}),
                         byName);

TEST_F(CallMonitoring, ARecordingIsStoppedOnce)
{
    lineReady(12);
    lineOff(12);
    lineOff(12);
    EXPECT_EQ(control().journal(id::StopRecordFile),
              std::vector<std::string>{"StopRecordFile(12)"});
    EXPECT_EQ(PortCalls[11].CallCount, 2);
}

TEST_F(CallMonitoring, RecordingsEndedByTheLibraryAreNotStoppedAgain)
{
    NumBoards = 1;
    control().answerByPort(id::DestroyLogger, {{13, -8}}, 0);
    lineReady(12);
    lineReady(13);
    lineReady(14);
    window().btnLoggerOff->click(); // ends the recordings of 12 and 14, not of 13
    lineOff(12);
    lineOff(13);
    EXPECT_EQ(control().journal(id::StopRecordFile),
              std::vector<std::string>{"StopRecordFile(13)"});

    window().btnFinaliza->click();
    lineOff(14);
    control().answer(id::DisableDriver, std::int16_t{-1});
    lineReady(15);
    window().btnFinaliza->click();
    lineOff(15);
    EXPECT_EQ(control().journal(id::StopRecordFile),
              (std::vector<std::string>{"StopRecordFile(13)", "StopRecordFile(15)"}))
        << "a library that did not stop may still record";
}

TEST_F(CallMonitoring, ShowLogOffStillRunsEveryStep)
{
    window().chkMostrarLog->setChecked(false);
    lineReady(3);
    raise(id::OnRecordStart, {std::int16_t{3}});
    lineOff(3);
    raise(id::OnRecordStop, {std::int16_t{3}, std::int16_t{1}});
    EXPECT_TRUE(statusLines().empty());
    EXPECT_EQ(incomingLines().size() + outgoingLines().size(), 2);
    EXPECT_EQ(control().journal(),
              (std::vector<std::string>{
                  "mr_GetE1Number(3)", "mr_GetCallerId(3)", "GetCallDirection(3)",
                  "EnableInputBuffer(3,1)",
                  "RecordFile(3,\"" + recording("14/GLogger03-20240131_142305.wav") + "\",\"\")",
                  "StopRecordFile(3)", "DisableInputBuffer(3)"}));
    EXPECT_EQ(PortCalls[2].CallCount, 1);
    EXPECT_EQ(RecordingCount, 0);
}

TEST_F(CallMonitoring, PortsOutsideTheTableTouchNoTiming)
{
    for (const int port : {0, 361, -1, 360}) {
        lineReady(port);
        lineOff(port);
    }
    EXPECT_EQ(PortCalls[359].CallCount, 1);
    int counted = 0;
    for (const CallRecord &call : PortCalls)
        counted += call.CallCount;
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(control().journal(id::RecordFile).size(), 4) << "control calls still happen";
    EXPECT_EQ(control().journal(id::StopRecordFile).size(), 4);
    EXPECT_EQ(lines(),
              (std::vector<std::string>{
                  "(OnLoggerEvent) - Logger LineReady Sainte(Caller ID: , E1 Number: )",
                  cp("(OnLoggerEvent) - Iniciando gravação"), "(OnLoggerEvent) - Logger LineOff",
                  cp("(OnLoggerEvent) - Gravação finalizada"),
                  "(Porta 361) (OnLoggerEvent) - Logger LineReady Sainte(Caller ID: , E1 Number: )",
                  cp("(Porta 361) (OnLoggerEvent) - Iniciando gravação"),
                  "(Porta 361) (OnLoggerEvent) - Logger LineOff",
                  cp("(Porta 361) (OnLoggerEvent) - Gravação finalizada"),
                  "(OnLoggerEvent) - Logger LineReady Sainte(Caller ID: , E1 Number: )",
                  cp("(OnLoggerEvent) - Iniciando gravação"), "(OnLoggerEvent) - Logger LineOff",
                  cp("(OnLoggerEvent) - Gravação finalizada"),
                  "(Porta 360) (OnLoggerEvent) - Logger LineReady Sainte(Caller ID: , E1 Number: )",
                  cp("(Porta 360) (OnLoggerEvent) - Iniciando gravação"),
                  "(Porta 360) (OnLoggerEvent) - Logger LineOff",
                  cp("(Porta 360) (OnLoggerEvent) - Gravação finalizada"), "(Porta 360) 1"}));
    EXPECT_EQ(control().journal(id::RecordFile)[1],
              "RecordFile(361,\"" + recording("14/GLogger361-20240131_142305.wav") + "\",\"\")");
}

TEST_F(CallMonitoring, CountsRunAcrossRearming)
{
    NumBoards = 1;
    for (int call = 1; call <= 3; ++call) {
        lineOff(12);
        EXPECT_EQ(lines().back(), "(Porta 12) " + std::to_string(call));
        window().btnLoggerOff->click();
        window().btnLoggerOn->click();
    }
    EXPECT_DOUBLE_EQ(PortCalls[11].Duration, PortCalls[11].EndTime)
        << "no line ready: StartTime is 0";
}

TEST_F(CallMonitoring, RecordingsNeverTakeANameAlreadyUsed)
{
    std::filesystem::create_directories(folder() / "14");
    std::ofstream(folder() / "14/GLogger08-20240131_142305.wav") << "an earlier recording";
    lineReady(7);
    lineReady(7);
    lineReady(8);
    lineReady(7);
    setClock(2024, 1, 31, 14, 23, 6);
    lineReady(7);
    EXPECT_EQ(control().journal(id::RecordFile),
              (std::vector<std::string>{
                  "RecordFile(7,\"" + recording("14/GLogger07-20240131_142305.wav") + "\",\"\")",
                  "RecordFile(7,\"" + recording("14/GLogger07-20240131_142305-2.wav") + "\",\"\")",
                  "RecordFile(8,\"" + recording("14/GLogger08-20240131_142305-2.wav") + "\",\"\")",
                  "RecordFile(7,\"" + recording("14/GLogger07-20240131_142305-3.wav") + "\",\"\")",
                  "RecordFile(7,\"" + recording("14/GLogger07-20240131_142306.wav") + "\",\"\")"}));
    EXPECT_EQ(fileBytes(folder() / "14/GLogger08-20240131_142305.wav"), "an earlier recording");
}

class CallMonitoringOverATakenName : public CallMonitoring,
                                     public ::testing::WithParamInterface<::test::Taken>
{
};

// A link at a recording's name, even one that leads nowhere, takes the name
// as a file does: the recording goes to the next copy.
TEST_P(CallMonitoringOverATakenName, TheRecordingTakesTheNextName)
{
    const auto elsewhere = folder() / "elsewhere";
    std::filesystem::create_directories(folder() / "14");
    std::filesystem::create_directories(elsewhere);
    ::test::take(folder() / "14/GLogger07-20240131_142305.wav", GetParam(), elsewhere);
    lineReady(7);
    EXPECT_EQ(
        control().journal(id::RecordFile),
        (std::vector<std::string>{"RecordFile(7,\"" +
                                  recording("14/GLogger07-20240131_142305-2.wav") + "\",\"\")"}));
    ::test::expectUntouched(folder() / "14/GLogger07-20240131_142305.wav", GetParam(), elsewhere);
}

INSTANTIATE_TEST_SUITE_P(Names, CallMonitoringOverATakenName,
                         ::testing::ValuesIn(::test::kTakenNames), byCaseName);

TEST_F(CallMonitoring, RecordEventsCountWithoutBound)
{
    raise(id::OnRecordStop, {std::int16_t{1}, std::int16_t{-9}});
    raise(id::OnRecordStop, {std::int16_t{2}, std::int16_t{4}});
    EXPECT_EQ(RecordingCount, -2);
    EXPECT_EQ(window().lblCanaisEmGravacao->text(), "-2");
    raise(id::OnRecordStart, {std::int16_t{1}});
    EXPECT_EQ(window().lblCanaisEmGravacao->text(), "-1");
}

struct StopCase
{
    std::int16_t status;
    const char *line;
};

std::string caseName(const StopCase &c)
{
    return "Status" + numberName(c.status);
}

// Listed, and named in ctest, by its name rather than its bytes.
void PrintTo(const StopCase &c, std::ostream *out)
{
    *out << caseName(c);
}

class RecordStop : public CallMonitoring, public ::testing::WithParamInterface<StopCase>
{
};

TEST_P(RecordStop, ReportsHowTheRecordingEndedThenFreesTheBuffer)
{
    RecordingCount = 1;
    raise(id::OnRecordStop, {std::int16_t{8}, GetParam().status});
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           std::string("(Porta 8) ") + GetParam().line,
                           "(Porta 8) (OnRecordStop) - InputBuffer desabilitado com sucesso"}));
    EXPECT_EQ(control().journal(), std::vector<std::string>{"DisableInputBuffer(8)"});
    EXPECT_EQ(RecordingCount, 0);
    EXPECT_EQ(window().lblCanaisEmGravacao->text(), "0");
}

INSTANTIATE_TEST_SUITE_P(Table, RecordStop,
                         ::testing::Values(StopCase{0, "(OnRecordStop) - Parou de gravar"},
                                           StopCase{1, "(OnRecordStop) - Parou de gravar"},
                                           StopCase{2, "(OnRecordStop) - Parou de gravar"},
                                           StopCase{
                                               3, "(OnRecordStop) - Erro ao gravar arquivo.nRet 3"},
                                           StopCase{4, "(OnRecordStop) - Parou de gravar"},
                                           StopCase{-1, "(OnRecordStop) - Parou de gravar"}),
                         byCaseName);

TEST_F(CallMonitoring, FailedControlCallsAreReportedWithTheirCodes)
{
    control().answer(id::EnableInputBuffer, std::int16_t{-2});
    control().answer(id::RecordFile, std::int16_t{-4});
    control().answer(id::StopRecordFile, std::int16_t{3});
    control().answer(id::DisableInputBuffer, std::int16_t{-1});
    lineReady(8);
    lineOff(8);
    raise(id::OnRecordStop, {std::int16_t{8}, std::int16_t{0}});
    EXPECT_EQ(lines(),
              (std::vector<std::string>{
                  "(Porta 8) (OnLoggerEvent) - Logger LineReady Sainte(Caller ID: , E1 Number: )",
                  "(Porta 8) Erro ao habilitar InputBuffer.nRet -2",
                  "(Porta 8) (OnLoggerEvent) - Erro ao gravar arquivo.nRet -4",
                  "(Porta 8) (OnLoggerEvent) - Logger LineOff",
                  cp("(Porta 8) (OnLoggerEvent) - Erro ao interromper gravação.nRet 3"),
                  "(Porta 8) 1", "(Porta 8) (OnRecordStop) - Parou de gravar",
                  "(Porta 8) (OnRecordStop) - Erro ao desabilitar InputBuffer.nRet -1"}));
    EXPECT_GT(PortCalls[7].StartTime, 0) << "set even when recording failed";
}

TEST_F(CallMonitoring, AnErrorInsideTheHandlerEndsItThere)
{
    control().failWith(id::GetCallDirection, "Server threw an exception");
    lineReady(4);
    EXPECT_EQ(boxes.texts(), QStringList{"Server threw an exception."});
    EXPECT_EQ(control().journal(),
              (std::vector<std::string>{"mr_GetE1Number(4)", "mr_GetCallerId(4)",
                                        "GetCallDirection(4)"}));
    EXPECT_TRUE(statusLines().empty());
    EXPECT_EQ(PortCalls[3].StartTime, 0);
    EXPECT_FALSE(std::filesystem::exists(folder() / "14"));
}

TEST_F(CallMonitoring, OutsideTextsStayPlainText)
{
    callerIds[6] = "<b>11</b>";
    raise(id::OnCallerID, {std::int16_t{6}, std::u16string(u"<i>S\u00e3o \u4e2d</i>")});
    lineReady(6);
    EXPECT_EQ(lines()[0], "(Porta 6) (OnCallerID) - CallerID:<i>S\xe3o ?</i>");
    EXPECT_EQ(outgoingLines()[1],
              "<14:23:05>(nPort 6) (OnLoggerEvent) - Sainte(ID: <b>11</b>, E1 " + cp("Nº") + ": )");
}

TEST_F(CallMonitoring, OutsideTextsCannotForgeLines)
{
    callerIds[6] = "11\r\n<14:23:05>(Porta 7) forged\x1b[2J";
    e1Numbers[6] = "40\n02";
    control().answer(id::GetCallDirection, std::int16_t{1});
    lineReady(6);
    raise(id::OnCallerID, {std::int16_t{6}, std::u16string(u"22\r\nforged\x7f")});
    window().btnSalvarlog->click();

    const std::string status =
        "(Porta 6) (OnLoggerEvent) - Logger LineReady Entrante(Caller ID: 11?"
        "?<14:23:05>(Porta 7) "
        "forged?[2J, E1 Number: 40?02)";
    const std::string callerId = "(Porta 6) (OnCallerID) - CallerID:22??forged?";
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           status, cp("(Porta 6) (OnLoggerEvent) - Iniciando gravação"), callerId,
                           "Log salvo com sucesso"}));
    EXPECT_EQ(fileBytes(folder() / "Log.txt"),
              "<14:23:05>" + status + "\r\n<14:23:05>" +
                  cp("(Porta 6) (OnLoggerEvent) - Iniciando gravação") + "\r\n<14:23:05>" +
                  callerId + "\r\n");
    EXPECT_EQ(fileBytes(folder() / "Log_Entrantes.txt"),
              "\r\n<14:23:05>(Porta 6) " +
                  cp("(OnLoggerEvent) - Entrante(ID: 11?"
                     "?<14:23:05>(Porta 7) forged?[2J, E1 Nº: "
                     "40?02)") +
                  "\r\n");
}

TEST_F(CallMonitoring, MonitorLinesMarkTheSpanAndBoardEvents)
{
    raise(id::OnR2Received, {std::int16_t{61}, std::int16_t{9}});
    raise(id::OnDigitDetected, {std::int16_t{91}, std::int16_t{'F'}});
    raise(id::OnE1Alarm, {std::int16_t{1}, std::int16_t{7}, std::int16_t{1}, std::int16_t{1}});
    raise(id::OnE1Alarm, {std::int16_t{1}, std::int16_t{7}, std::int16_t{1}, std::int16_t{0}});
    raise(id::OnE1Alarm, {std::int16_t{1}, std::int16_t{0}, std::int16_t{3}, std::int16_t{1}});
    raise(id::OnErrorDetected, {std::int16_t{2}, std::int16_t{-12}});
    raise(id::OnCallerID, {std::int16_t{1}, std::u16string()});
    EXPECT_EQ(lines(),
              (std::vector<std::string>{
                  "(Porta 61) R2 --------------------------> 9", "(Porta 91) MF --------> F",
                  "(OnE1Alarm) - Placa 1 ->Escorregamento (problema de sincronismo)",
                  "(OnErrorDetected) - Erro: -12", "(Porta 1) (OnCallerID) - CallerID:"}));
    EXPECT_TRUE(control().journal().empty()) << "monitors only report";
}
