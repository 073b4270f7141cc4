// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "environmentvariable.h"
#include "filebytes.h"
#include "windowfixture.h"

#include "ambaro/dispids.h"
#include "callstore/callstore.h"
#include "modulestate.h"

#include <QMessageBox>
#include <QTest>

#include <algorithm>
#include <fstream>

namespace id = ambaro::dispid;

class LogPanes : public WindowFixture
{
protected:
    LogPanes() { openWindow(); }

    // One status line per port: an R2 signal on each; port 0 through a
    // library error, which concerns no port.
    void writeStatusLines(const std::vector<int> &ports)
    {
        for (const int port : ports) {
            if (port == 0)
                raise(id::OnErrorDetected, {std::int16_t{1}, std::int16_t{9}});
            else
                raise(id::OnR2Received, {static_cast<std::int16_t>(port), std::int16_t{9}});
        }
    }

    std::vector<int> portsShown()
    {
        std::vector<int> ports;
        for (const std::string &line : withoutTime(statusLines()))
            ports.push_back(line.starts_with("(Porta ") ? std::stoi(line.substr(7)) : 0);
        return ports;
    }

    void lineReady(int port, std::int16_t direction)
    {
        control().answer(id::GetCallDirection, direction);
        raise(id::OnLoggerEvent, {static_cast<std::int16_t>(port), std::int16_t{22}});
    }
};

TEST_F(LogPanes, StatusLinesCarryTimeAndPort)
{
    window().memStatus->clearLines();
    raise(id::OnR2Received, {std::int16_t{35}, std::int16_t{9}});
    raise(id::OnE1Alarm, {std::int16_t{2}, std::int16_t{0}, std::int16_t{16}, std::int16_t{1}});
    EXPECT_EQ(statusLines(), (std::vector<std::string>{
                                 "<14:23:05>(Porta 35) R2 ---> 9",
                                 "<14:23:05>" + cp("(OnE1Alarm) - Placa 2 ->Perda de sinal ON")}));
}

TEST_F(LogPanes, CallPanesStartWithAnEmptyLineAndLabelPortsTheirWay)
{
    lineReady(35, 1);
    lineReady(35, 0);
    ASSERT_EQ(incomingLines().size(), 2);
    EXPECT_EQ(incomingLines()[0], "");
    EXPECT_TRUE(incomingLines()[1].starts_with("<14:23:05>(Porta 35) (OnLoggerEvent) - Entrante"));
    ASSERT_EQ(outgoingLines().size(), 2);
    EXPECT_EQ(outgoingLines()[0], "");
    EXPECT_TRUE(outgoingLines()[1].starts_with("<14:23:05>(nPort 35) (OnLoggerEvent) - Sainte"));
}

struct FilterCase
{
    const char *name;
    const char *filter;
    std::vector<int> shown;
};

// Listed, and named in ctest, by its name rather than its bytes.
void PrintTo(const FilterCase &c, std::ostream *out)
{
    *out << c.name;
}

class ChannelFilter : public LogPanes, public ::testing::WithParamInterface<FilterCase>
{
};

TEST_P(ChannelFilter, ShowsOnlyTheChannelsLines)
{
    window().memStatus->clearLines();
    QTest::keyClicks(window().txtCanal, QString::fromUtf8(GetParam().filter));
    writeStatusLines({0, 5, 30, 35, 65, 7});
    EXPECT_EQ(portsShown(), GetParam().shown);
    EXPECT_TRUE(boxes.seen().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, ChannelFilter,
                         ::testing::Values(FilterCase{"None", "", {0, 5, 30, 35, 65, 7}},
                                           FilterCase{"Blanks", "   ", {0, 5, 30, 35, 65, 7}},
                                           FilterCase{"Five", "5", {5, 35}},
                                           FilterCase{"Zero", "0", {0, 30}},
                                           FilterCase{"MinusThirty", "-30", {0}},
                                           FilterCase{"LeadingBlank", " 7", {7}},
                                           FilterCase{"Hexadecimal", "$23", {35, 65}},
                                           FilterCase{"NoSuchPort", "99", {}}),
                         byName);

struct UnreadableCase
{
    const char *name;
    const char *filter;
};

// Listed, and named in ctest, by its name rather than its bytes.
void PrintTo(const UnreadableCase &c, std::ostream *out)
{
    *out << c.name;
}

class UnreadableFilter : public LogPanes, public ::testing::WithParamInterface<UnreadableCase>
{
};

TEST_P(UnreadableFilter, HidesStatusLinesAndEveryStepOfTheCallStillRuns)
{
    window().memStatus->clearLines();
    control().clearJournal();
    QTest::keyClicks(window().txtCanal, QString::fromUtf8(GetParam().filter));
    callerIds[5] = "1133224455";
    lineReady(5, 1);
    raise(id::OnRecordStart, {std::int16_t{5}});
    EXPECT_EQ(window().lblCanaisEmGravacao->text(), "1");
    writeStatusLines({0, 5, 35});
    raise(id::OnLoggerEvent, {std::int16_t{5}, std::int16_t{23}});
    raise(id::OnRecordStop, {std::int16_t{5}, std::int16_t{0}});

    EXPECT_TRUE(statusLines().empty()) << "as for a channel that matches nothing";
    ASSERT_EQ(incomingLines().size(), 2);
    EXPECT_NE(incomingLines()[1].find("1133224455"), std::string::npos);
    const std::string file = (folder() / "14/GLogger05-20240131_142305.wav").string();
    EXPECT_EQ(
        control().journal(),
        (std::vector<std::string>{"mr_GetE1Number(5)", "mr_GetCallerId(5)", "GetCallDirection(5)",
                                  "EnableInputBuffer(5,1)", "RecordFile(5,\"" + file + "\",\"\")",
                                  "StopRecordFile(5)", "DisableInputBuffer(5)"}));
    EXPECT_GT(PortCalls[4].StartTime, 0);
    EXPECT_EQ(PortCalls[4].CallCount, 1);
    EXPECT_EQ(RecordingCount, 0);
    EXPECT_EQ(window().lblCanaisEmGravacao->text(), "0");

    ASSERT_EQ(boxes.seen().size(), 1) << "one box for the text, however many lines";
    EXPECT_EQ(boxes.seen()[0].title, "e1logger");
    EXPECT_EQ(boxes.seen()[0].text,
              "'" + QString::fromUtf8(GetParam().filter) + "' is not a valid integer value.");
    EXPECT_EQ(boxes.seen()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes.seen()[0].format, Qt::PlainText);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnreadableFilter,
    ::testing::Values(UnreadableCase{"Minus", "-"}, UnreadableCase{"Letter", "x"},
                      UnreadableCase{"Dollar", "$"}, UnreadableCase{"HexPrefix", "0x"},
                      UnreadableCase{"TrailingBlank", "7 "},
                      UnreadableCase{"TooLarge", "2147483648"}, UnreadableCase{"Markup", "<b>1"}),
    byName);

TEST_F(LogPanes, UnreadableFilterBoxDoesNotHoldUpTheHandler)
{
    lineReady(5, 1);
    window().txtCanal->setText("-");
    control().clearJournal();
    // Straight into the handler, with no event loop that could close a box.
    window().tlxLoggerEvent(nullptr, 5, 23);
    EXPECT_EQ(boxes.openTexts(), QStringList{"'-' is not a valid integer value."})
        << "the handler returned with its box still open";
    EXPECT_EQ(control().journal(), std::vector<std::string>{"StopRecordFile(5)"});
    EXPECT_EQ(PortCalls[4].CallCount, 1);
}

TEST_F(LogPanes, OneUnreadableFilterBoxAtATimeAndOncePerText)
{
    window().txtCanal->setText("-");
    for (int i = 0; i < 50; ++i)
        window().tlxR2Received(nullptr, 5, 9);
    EXPECT_EQ(boxes.openTexts().size(), 1);

    window().txtCanal->setText("-3x");
    window().tlxR2Received(nullptr, 5, 9);
    EXPECT_EQ(boxes.openTexts(), QStringList{"'-' is not a valid integer value."})
        << "no second box while one is open";
    EXPECT_EQ(boxes.texts().size(), 1);

    writeStatusLines({5, 6});
    EXPECT_EQ(boxes.texts(), (QStringList{"'-' is not a valid integer value.",
                                          "'-3x' is not a valid integer value."}))
        << "the new text is told once the first box is answered";
    writeStatusLines({5, 6, 7});
    EXPECT_EQ(boxes.texts().size(), 2) << "the same text is told once";

    window().memStatus->clearLines();
    window().txtCanal->setText("5");
    writeStatusLines({5});
    window().txtCanal->setText("-3x");
    writeStatusLines({5});
    EXPECT_EQ(boxes.texts().size(), 3) << "told again after the filter was mended";
    EXPECT_EQ(portsShown(), std::vector<int>{5});
}

TEST_F(LogPanes, ShowLogSwitchOffWritesNothingAndReadsNoFilter)
{
    window().memStatus->clearLines();
    window().chkMostrarLog->setChecked(false);
    window().txtCanal->setText("abc");
    writeStatusLines({0, 5});
    lineReady(5, 1);
    lineReady(6, 0);
    EXPECT_TRUE(statusLines().empty());
    EXPECT_EQ(incomingLines(), std::vector<std::string>{""});
    EXPECT_EQ(outgoingLines(), std::vector<std::string>{""});
    EXPECT_TRUE(boxes.seen().empty());
}

TEST_F(LogPanes, CallPanesIgnoreTheFilter)
{
    callerIds[9] = "1133224455";
    for (const char *filter : {"abc", "40"}) {
        window().txtCanal->setText(filter);
        lineReady(9, 1);
    }
    ASSERT_EQ(incomingLines().size(), 3);
    EXPECT_NE(incomingLines()[1].find("1133224455"), std::string::npos);
    EXPECT_NE(incomingLines()[2].find("1133224455"), std::string::npos);
}

TEST_F(LogPanes, SaveWritesTheThreePanesByteForByte)
{
    window().memStatus->clearLines();
    callerIds[35] = "S\xe3o Paulo";
    lineReady(35, 1);
    window().btnSalvarlog->click();

    const std::string status = fileBytes(folder() / "Log.txt");
    EXPECT_EQ(
        status,
        "<14:23:05>(Porta 35) " +
            cp("(OnLoggerEvent) - Logger LineReady Entrante(Caller ID: São Paulo, E1 Number: )") +
            "\r\n<14:23:05>(Porta 35) " + cp("(OnLoggerEvent) - Iniciando gravação") + "\r\n");
    EXPECT_EQ(fileBytes(folder() / "Log_Entrantes.txt"),
              "\r\n<14:23:05>(Porta 35) " +
                  cp("(OnLoggerEvent) - Entrante(ID: São Paulo, E1 Nº: )") + "\r\n");
    EXPECT_EQ(fileBytes(folder() / "Log_Saintes.txt"), "\r\n");
    EXPECT_EQ(withoutTime(statusLines()).back(), "Log salvo com sucesso")
        << "written after the files, so this save's file lacks it";
}

TEST_F(LogPanes, ClearThenSaveGivesAnEmptyStatusLog)
{
    window().btnLimpaLog->click();
    EXPECT_TRUE(statusLines().empty());
    window().btnSalvarlog->click();
    EXPECT_EQ(fileBytes(folder() / "Log.txt"), "");
    EXPECT_EQ(statusLines(), std::vector<std::string>{"<14:23:05>Log salvo com sucesso"});
    EXPECT_EQ(incomingLines(), std::vector<std::string>{""}) << "clearing leaves the call panes";
}

TEST_F(LogPanes, SaveWithAFilterWritesFilesButNoSuccessLine)
{
    window().txtCanal->setText("5");
    window().btnSalvarlog->click();
    EXPECT_TRUE(std::filesystem::exists(folder() / "Log_Saintes.txt"));
    EXPECT_EQ(withoutTime(statusLines()).size(), 2) << "only the version lines";

    window().txtCanal->setText("x");
    std::filesystem::remove(folder() / "Log_Saintes.txt");
    window().btnSalvarlog->click();
    EXPECT_EQ(boxes.texts(), QStringList{"'x' is not a valid integer value."});
    EXPECT_TRUE(std::filesystem::exists(folder() / "Log_Saintes.txt"));
    EXPECT_EQ(withoutTime(statusLines()).size(), 2);
}

TEST_F(LogPanes, SaveThatCannotCreateAFileStopsThereWithAnError)
{
    std::filesystem::create_directory(folder() / "Log_Entrantes.txt");
    window().btnSalvarlog->click();
    ASSERT_EQ(boxes.seen().size(), 1);
    const QString expected =
        QString("Cannot create file \"%1\". Is a directory.")
            .arg(QString::fromStdString((folder() / "Log_Entrantes.txt").string()));
    EXPECT_EQ(boxes.seen()[0].text, expected);
    EXPECT_TRUE(std::filesystem::exists(folder() / "Log.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder() / "Log_Saintes.txt"));
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder())) {
        // The call store and its journal are the window's own.
        if (!entry.path().filename().string().starts_with(calls::kStoreFileName))
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Log.txt", "Log_Entrantes.txt"}))
        << "no temporary file is left";
    EXPECT_NE(withoutTime(statusLines()).back(), "Log salvo com sucesso");
}

TEST_F(LogPanes, ReadMeOpensTheFileBesideTheProgram)
{
    window().btnLeiaMe->click();
    EXPECT_EQ(documentsOpened, std::vector<std::string>{(folder() / "Leiame.txt").string()});
    EXPECT_EQ(withoutTime(statusLines()).size(), 2) << "nothing of its own is written";
}

// The window whose panes cannot keep their lines in the user's cache folder:
// it is named under a file.
class LogPanesWithoutCache : public WindowFixture
{
protected:
    LogPanesWithoutCache()
    {
        std::ofstream(blocked_) << "x";
        openWindow();
    }

    std::string warning() const
    {
        return "<" + timeText() + ">" +
               cp("Aviso: não foi possível guardar as linhas do log em " +
                  (blocked_ / "e1logger").string() + "; elas ficam na memória");
    }

private:
    QTemporaryDir temporary_;
    std::filesystem::path blocked_ = std::filesystem::path(temporary_.path().toStdString()) / "x";
    EnvironmentVariable cacheHome_{"XDG_CACHE_HOME", blocked_.c_str()};
};

TEST_F(LogPanesWithoutCache, TellsOnceThatTheLinesStayInMemory)
{
    ASSERT_EQ(statusLines().size(), 3);
    EXPECT_EQ(statusLines()[0], warning()) << "before the version lines";
    EXPECT_EQ(incomingLines(), std::vector<std::string>{""});

    raise(id::OnR2Received, {std::int16_t{35}, std::int16_t{9}});
    window().btnLimpaLog->click();
    raise(id::OnR2Received, {std::int16_t{35}, std::int16_t{9}});
    EXPECT_EQ(statusLines(), std::vector<std::string>{"<" + timeText() + ">(Porta 35) R2 ---> 9"})
        << "not told again";
    EXPECT_EQ(window().memStatus->lines().memoryBytes(),
              window().memStatus->lines().allocatedBytes());
}
