// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "windowfixture.h"

#include "ambaro/dispids.h"
#include "modulestate.h"

#include <QApplication>

namespace id = ambaro::dispid;

// Clicks the window's start, shut-down and logger buttons against a fake control, then compares
// what the control was asked, in order, with the status lines, labels and cursor. Answers are
// scripted before a click and the control's journal is read after it. NumBoards, NumChannels and
// RecordingCount are shared with the window's code: a successful start fills the first two, and
// the logger commands walk as many boards as NumBoards says. Tests that skip the start therefore
// set NumBoards themselves.
class BoardControl : public WindowFixture
{
protected:
    BoardControl()
    {
        // The default is two boards with 120 ports and two cards. Status lines and journal are
        // cleared after the window opens, so a test sees only what its own clicks cause.
        control().answer(id::BoardCount, std::int16_t{2});
        control().answer(id::GetPortCount, std::int16_t{120});
        control().answer(id::GetCardCount, std::int16_t{2});
        control().answer(id::DriverVersion, std::int16_t{5});
        control().answer(id::FirmwareVersion, std::int16_t{-2});
        openWindow();
        window().memStatus->clearLines();
        control().clearJournal();
    }

    std::vector<std::string> lines() { return withoutTime(statusLines()); }

    // Answers EnableDriver with a code and writes an error text (nullptr: none).
    void startWith(std::int16_t code, std::optional<std::string> errorText)
    {
        control().answer(id::EnableDriver, code);
        // The text is captured by value because this answer runs at the click, after startWith has
        // returned. With no text the buffer is left untouched, which differs from writing an empty
        // one.
        control().answer(id::GetErrorMessage,
                         [errorText](const std::vector<ambaro::Variant> &args) {
                             if (errorText)
                                 FakeControl::writeBuffer(args.at(1), cp(*errorText), 256);
                             return ambaro::Variant();
                         });
    }
};

TEST_F(BoardControl, StartUpConfiguresEveryCardInOrder)
{
    // The wait cursor exists only while the start is running, so it is sampled from inside the
    // EnableDriver call; afterwards the override must be gone.
    std::vector<Qt::CursorShape> cursorDuringStart;
    control().answer(id::EnableDriver, [&cursorDuringStart](const auto &) {
        cursorDuringStart.push_back(QApplication::overrideCursor()->shape());
        return ambaro::Variant(std::int16_t{0});
    });
    window().btnInicia->click();

    EXPECT_EQ(control().journal(),
              (std::vector<std::string>{
                  "EnableDriver()", "GetErrorMessage(0,buffer)", "SetStartupParameter(623)",
                  "get BoardCount", "GetPortCount()", "get DriverVersion", "get FirmwareVersion",
                  "GetCardCount()", "SetCardSync(1,1)", "SetAutoAlarm(1,2)", "SetCardSync(2,1)",
                  "SetAutoAlarm(2,2)"}));
    // The number after "Porta" in these lines is the card's: SetCardSync(2,1) is reported as
    // "(Porta 2)".
    EXPECT_EQ(lines(),
              (std::vector<std::string>{"Iniciando Placa...", "Placa inicializada com sucesso",
                                        "Versao Driver= 5", "Versao Firmware= -2",
                                        "(Porta 1) Sincronismo da placa configurado com sucesso",
                                        "(Porta 1) Alarme automatico configurado com sucesso",
                                        "(Porta 2) Sincronismo da placa configurado com sucesso",
                                        "(Porta 2) Alarme automatico configurado com sucesso"}));
    EXPECT_EQ(NumBoards, 2);
    EXPECT_EQ(NumChannels, 60);
    EXPECT_EQ(window().lblQtdePlacas->text(), "2");
    EXPECT_EQ(window().lblQtdeCanais->text(), "60");
    EXPECT_EQ(cursorDuringStart, std::vector<Qt::CursorShape>{Qt::WaitCursor});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(BoardControl, StartUpPressedTwiceRunsTwice)
{
    // Nothing is remembered between starts: two runs over two cards make 4 SetCardSync calls, and
    // 8 lines each make 16.
    window().btnInicia->click();
    window().btnInicia->click();
    EXPECT_EQ(control().journal(id::SetStartupParameter).size(), 2);
    EXPECT_EQ(control().journal(id::SetCardSync).size(), 4);
    EXPECT_EQ(lines().size(), 16);
}

// One refused start: the code EnableDriver returns, the text GetErrorMessage writes, and the
// status line that must result from both.
struct FailedStart
{
    std::int16_t code;
    const char *text;
    const char *line;
};

std::string caseName(const FailedStart &c)
{
    // GoogleTest allows only letters, digits and underscores in parameterized test names, so a
    // code such as -1 cannot go in with its minus sign.
    return "Code" + numberName(c.code);
}

// Listed, and named in ctest, by its name rather than its bytes.
void PrintTo(const FailedStart &c, std::ostream *out)
{
    *out << caseName(c);
}

// BoardControl already is a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class StartUpFailure : public BoardControl, public ::testing::WithParamInterface<FailedStart>
{
};

TEST_P(StartUpFailure, WritesTheCodeAndTextAndStops)
{
    // These values differ from the 2 and 60 that a successful start would store, so a failed start
    // that overwrote them would show.
    NumBoards = 4;
    NumChannels = 7;
    startWith(GetParam().code, GetParam().text);
    window().btnInicia->click();
    EXPECT_EQ(lines(), (std::vector<std::string>{"Iniciando Placa...", cp(GetParam().line)}));
    EXPECT_EQ(
        control().journal(),
        (std::vector<std::string>{
            "EnableDriver()", "GetErrorMessage(" + std::to_string(GetParam().code) + ",buffer)"}));
    EXPECT_EQ(NumBoards, 4);
    EXPECT_EQ(NumChannels, 7);
    EXPECT_EQ(window().lblQtdePlacas->text(), "");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Any code but 0 is a failure, positive ones included, and both ends of the 16-bit range must
// print unchanged. An empty text still leaves its brackets, and markup appears literally.
INSTANTIATE_TEST_SUITE_P(
    Table, StartUpFailure,
    ::testing::Values(
        FailedStart{-1, "Driver não encontrado",
                    "Nao foi possivel inicializar a placa.nRet -1 (Driver não encontrado) "},
        FailedStart{5, "", "Nao foi possivel inicializar a placa.nRet 5 () "},
        FailedStart{-32768, "x", "Nao foi possivel inicializar a placa.nRet -32768 (x) "},
        FailedStart{32767, "<b>bold</b>",
                    "Nao foi possivel inicializar a placa.nRet 32767 (<b>bold</b>) "}),
    byCaseName);

TEST_F(BoardControl, ErrorTextKeepsWhatTheLibraryLastWrote)
{
    startWith(-1, "primeiro");
    window().btnInicia->click();
    // The second failure writes no text, so the line pairs the new code -2 with the "primeiro"
    // left from the first.
    startWith(-2, std::nullopt);
    window().btnInicia->click();
    EXPECT_EQ(lines().back(), "Nao foi possivel inicializar a placa.nRet -2 (primeiro) ");

    // 256 is the size startWith passes to writeBuffer, so this text fills it completely and must
    // still be shown whole.
    const std::string full(256, 'E');
    startWith(-3, full);
    window().btnInicia->click();
    EXPECT_EQ(lines().back(), "Nao foi possivel inicializar a placa.nRet -3 (" + full + ") ");
}

TEST_F(BoardControl, ChannelsAreHalfThePortsRoundedTowardZero)
{
    // Division truncates: 61 gives 30, -1 gives 0 and -3 gives -1. An arithmetic shift would turn
    // the last two into -1 and -2.
    for (const auto &[ports, channels] :
         {std::pair{120, 60}, {61, 30}, {-1, 0}, {-3, -1}, {0, 0}}) {
        control().answer(id::GetPortCount, static_cast<std::int16_t>(ports));
        window().btnInicia->click();
        EXPECT_EQ(NumChannels, channels) << ports;
        EXPECT_EQ(window().lblQtdeCanais->text(), QString::number(channels));
    }
}

TEST_F(BoardControl, BoardCountIsSignExtended)
{
    // The 16-bit -2 must stay -2 in the wider NumBoards; read as unsigned it would become 65534.
    control().answer(id::BoardCount, std::int16_t{-2});
    window().btnInicia->click();
    EXPECT_EQ(NumBoards, -2);
    EXPECT_EQ(window().lblQtdePlacas->text(), "-2");
}

TEST_F(BoardControl, NoCardIsConfiguredWithoutCards)
{
    // Zero and negative counts must both end the card loop before its first pass. The four lines
    // left are the start, its success and the two versions.
    for (const std::int16_t cards : {0, -2}) {
        control().answer(id::GetCardCount, cards);
        control().clearJournal();
        window().memStatus->clearLines();
        window().btnInicia->click();
        EXPECT_TRUE(control().journal(id::SetCardSync).empty()) << cards;
        EXPECT_EQ(lines().size(), 4) << "the version lines are still written";
    }
}

TEST_F(BoardControl, CardSetUpFailuresAreReportedWithTheirCodes)
{
    control().answer(id::GetCardCount, std::int16_t{3});
    // The keys are card numbers here, and cards not listed answer 0, which is success. Card 2
    // fails both steps, which shows that a failed sync does not skip the alarm step.
    control().answerByPort(id::SetCardSync, {{2, -5}}, 0);
    control().answerByPort(id::SetAutoAlarm, {{1, 7}, {2, -1}}, 0);
    window().btnInicia->click();
    const auto all = lines();
    // The first four lines are the start, its success and the two versions; the card lines follow.
    EXPECT_EQ(
        std::vector<std::string>(all.begin() + 4, all.end()),
        (std::vector<std::string>{"(Porta 1) Sincronismo da placa configurado com sucesso",
                                  "(Porta 1) Erro ao configurar o alarme automatico.nRet 7",
                                  "(Porta 2) Erro ao configurar o sincronismo da placa.nRet -5",
                                  "(Porta 2) Erro ao configurar o alarme automatico.nRet -1",
                                  "(Porta 3) Sincronismo da placa configurado com sucesso",
                                  "(Porta 3) Alarme automatico configurado com sucesso"}));
    EXPECT_EQ(control().journal(id::SetAutoAlarm).size(), 3) << "a failure stops nothing";
}

TEST_F(BoardControl, CursorIsRestoredWhenTheControlFails)
{
    // The failure comes after EnableDriver, while the wait cursor is set. It must end in a message
    // box with the cursor restored and no further status line.
    control().failWith(id::GetErrorMessage, "Access violation");
    window().btnInicia->click();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(boxes.texts(), QStringList{"Access violation."});
    EXPECT_EQ(lines(), std::vector<std::string>{"Iniciando Placa..."});
}

TEST_F(BoardControl, ShutdownReportsItsCodeAndNothingElse)
{
    // Only 0 counts as success; a positive code such as 12 is reported as an error just like -4.
    for (const auto &[code, line] :
         {std::pair<std::int16_t, const char *>{0, "A Ambaro foi finalizada com sucesso!"},
          {-4, "Erro ao finalizar a Ambaro.nRet -4"},
          {12, "Erro ao finalizar a Ambaro.nRet 12"}}) {
        control().answer(id::DisableDriver, code);
        control().clearJournal();
        window().memStatus->clearLines();
        window().btnFinaliza->click();
        EXPECT_EQ(lines(), std::vector<std::string>{line});
        EXPECT_EQ(control().journal(), std::vector<std::string>{"DisableDriver()"});
    }
}

TEST_F(BoardControl, ArmingWalksTheFirstSpanOfEveryBoard)
{
    NumBoards = 2;
    // Count and label both start at 5 so that the test can tell them apart afterwards: arming
    // resets the count but leaves the label.
    RecordingCount = 5;
    window().lblCanaisEmGravacao->setText("5");
    window().btnLoggerOn->click();

    std::vector<std::string> expectedCalls, expectedLines;
    // The bases give ports 1 to 30 and 61 to 90. Each port takes its three calls in a row before
    // the next port begins, but writes a single line when all succeed.
    for (const int base : {0, 60}) {
        for (int port = base + 1; port <= base + 30; ++port) {
            const std::string p = std::to_string(port);
            expectedCalls.insert(expectedCalls.end(),
                                 {"CreateLogger(" + p + ",1)", "SetRecordFormat(" + p + ",2)",
                                  "EnableInputBuffer(" + p + ",0)"});
            expectedLines.push_back("(Porta " + p + ") " + cp("Criou controle de gravação"));
        }
    }
    EXPECT_EQ(control().journal(), expectedCalls);
    EXPECT_EQ(lines(), expectedLines);
    EXPECT_EQ(RecordingCount, 0);
    EXPECT_EQ(window().lblCanaisEmGravacao->text(), "5") << "the label keeps its number";
}

TEST_F(BoardControl, ArmingReportsEachFailureAndGoesOn)
{
    NumBoards = 1;
    // Port 3 gets no logger, so its other two calls are skipped. Port 4 fails only on the format
    // and must still reach EnableInputBuffer.
    control().answerByPort(id::CreateLogger, {{3, -1}}, 0);
    control().answerByPort(id::SetRecordFormat, {{4, -7}}, 0);
    control().answerByPort(id::EnableInputBuffer, {{4, 2}, {5, -3}}, 0);
    window().btnLoggerOn->click();

    const auto journal = control().journal();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "SetRecordFormat(3,2)"), 0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "EnableInputBuffer(3,0)"), 0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "EnableInputBuffer(4,0)"), 1);
    const auto all = lines();
    // Ports 1 and 2 write one line each, so port 3 starts at offset 2; ports 3, 4 and 5 then write
    // 1, 3 and 2 lines, six in all.
    EXPECT_EQ(std::vector<std::string>(all.begin() + 2, all.begin() + 8),
              (std::vector<std::string>{
                  cp("(Porta 3) Erro ao criar controle de gravação.nRet -1"),
                  cp("(Porta 4) Criou controle de gravação"),
                  cp("(Porta 4) Erro ao setar formato de gravação como WavePCM.nRet -7"),
                  cp("(Porta 4) Erro ao habilitar amostras para a placa.nRet 2"),
                  cp("(Porta 5) Criou controle de gravação"),
                  cp("(Porta 5) Erro ao habilitar amostras para a placa.nRet -3")}));
    // One line for each of the 30 ports, plus two extra for port 4 and one extra for port 5.
    EXPECT_EQ(all.size(), 33);
}

TEST_F(BoardControl, DisarmingDestroysEachLoggerAndNothingElse)
{
    NumBoards = 1;
    RecordingCount = 3;
    control().answerByPort(id::DestroyLogger, {{30, -2}}, 0);
    window().btnLoggerOff->click();
    const auto journal = control().journal();
    // This must be an assertion that stops the test, since front() and back() below need a journal
    // that is not empty.
    ASSERT_EQ(journal.size(), 30);
    EXPECT_EQ(journal.front(), "DestroyLogger(1)");
    EXPECT_EQ(journal.back(), "DestroyLogger(30)");
    EXPECT_EQ(lines().front(), cp("(Porta 1) Controle de gravação *Desativado*"));
    EXPECT_EQ(lines().back(), cp("(Porta 30) Erro ao desativar controle de gravação.nRet -2"));
    EXPECT_EQ(RecordingCount, 3);
}

TEST_F(BoardControl, WithoutBoardsNoPortIsWalked)
{
    for (const std::int32_t boards : {0, -1}) {
        NumBoards = boards;
        // A nonzero start shows that arming resets the count even when there is no port to walk.
        RecordingCount = 9;
        window().btnLoggerOn->click();
        window().btnLoggerOff->click();
        EXPECT_TRUE(control().journal().empty()) << boards;
        EXPECT_TRUE(lines().empty());
        EXPECT_EQ(RecordingCount, 0);
    }
}

TEST_F(BoardControl, CommandsWalkTheBoardsOfTheLastSuccessfulStart)
{
    // This start stores 2 boards. Neither the failed start nor the shut-down after it changes
    // that, so disarming still walks 2 times 30 ports.
    window().btnInicia->click();
    startWith(-1, "falhou");
    window().btnInicia->click();
    window().btnFinaliza->click();
    control().clearJournal();
    window().btnLoggerOff->click();
    EXPECT_EQ(control().journal().size(), 60);
}
