#include "filebytes.h"
#include "windowfixture.h"

#include "ambaro/dispids.h"
#include "modulestate.h"

#include <QTest>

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
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(LogPanes, FilterThatDoesNotConvertEndsTheHandlerWithAnError)
{
    struct Case
    {
        const char *filter;
        const char *message;
    };
    for (const Case c : {Case{"7 ", "'7 ' is not a valid integer value."},
                         Case{"abc", "'abc' is not a valid integer value."},
                         Case{"2147483648", "'2147483648' is not a valid integer value."}}) {
        window().txtCanal->setText(c.filter);
        window().memStatus->clearLines();
        control().clearJournal();
        const auto before = boxes.seen().size();
        // Line off writes its line first: the error ends it there, before
        // the recording is stopped and the call counted.
        raise(id::OnLoggerEvent, {std::int16_t{5}, std::int16_t{23}});
        ASSERT_EQ(boxes.seen().size(), before + 1) << c.filter;
        EXPECT_EQ(boxes.seen().back().text, c.message);
        EXPECT_EQ(boxes.seen().back().title, "e1logger");
        EXPECT_TRUE(statusLines().empty());
        EXPECT_TRUE(control().journal().empty());
    }
    EXPECT_EQ(PortCalls[4].CallCount, 0);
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
    window().txtCanal->setText("abc");
    callerIds[9] = "1133224455";
    lineReady(9, 1);
    ASSERT_EQ(boxes.seen().size(), 1) << "the status line fails first";
    EXPECT_EQ(incomingLines().size(), 1) << "and ends the handler before the pane line";

    window().txtCanal->setText("40");
    lineReady(9, 1);
    ASSERT_EQ(incomingLines().size(), 2);
    EXPECT_NE(incomingLines()[1].find("1133224455"), std::string::npos);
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
    window().btnSalvarlog->click();
    EXPECT_EQ(boxes.texts(), QStringList{"'x' is not a valid integer value."});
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
    EXPECT_NE(withoutTime(statusLines()).back(), "Log salvo com sucesso");
}

TEST_F(LogPanes, ReadMeOpensTheFileBesideTheProgram)
{
    window().btnLeiaMe->click();
    EXPECT_EQ(documentsOpened, std::vector<std::string>{(folder() / "Leiame.txt").string()});
    EXPECT_EQ(withoutTime(statusLines()).size(), 2) << "nothing of its own is written";
}
