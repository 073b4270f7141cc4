// SPDX-License-Identifier: Apache-2.0
// The program over the real board library, configured by a script.
#include "filebytes.h"
#include "form1.h"
#include "modalboxes.h"
#include "modulestate.h"
#include "panetext.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

namespace {

// Drives the main window against the board library, with a JSON script deciding what the library
// answers and which events it raises, then checks the window's panes and labels, the shared call
// records and the recorded file. Each test calls start() first, because window() dereferences a
// pointer that is null until then. The buttons follow the order Inicia, LoggerOn, LoggerOff,
// Finaliza, and the window closes only once the library has been shut down. Pane lines are matched
// by their ending, so whatever stands before the '>' plays no part.
bool containsLine(const LogPane &pane, const std::string &ending)
{
    for (const std::string &line : paneLines(pane)) {
        if (line.ends_with(ending))
            return true;
    }
    return false;
}

// Goes from the highest byte at at + 3 down to at, shifting the earlier ones up. The bytes 40 1F
// 00 00 give 0x1F40, which is 8000. The cast to unsigned char keeps a byte above 0x7F from being
// sign-extended over the rest, and at() throws if fewer than four bytes are left.
std::uint32_t le32(const std::string &bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

// A call on port 5 seen from the library's side: line ready, signalling,
// then line off once the program records the port.
constexpr const char *kScriptedCall = R"({
  "boards": 2,
  "traffic": {"callsPerMinute": 0, "alarmsPerHour": 0, "errorsPerHour": 0},
  "answers": {
    "GetCallDirection": {"5": 1, "*": 0},
    "mr_GetE1Number": {"5": "4002"},
    "mr_GetCallerId": {"5": "1133224455"}
  },
  "script": [
    {"wait": "logger", "port": 5},
    {"event": "OnLoggerEvent", "Port": 5, "LoggerStatus": 22},
    {"wait": "recording", "port": 5},
    {"event": "OnCallerID", "Port": 5, "Number": "1133224455"},
    {"event": "OnR2Received", "Port": 35, "Signal": 13},
    {"event": "OnE1Alarm", "Card": 1, "E1Id": 0, "AlarmCode": 16, "AlarmData": 1},
    {"sleep": 1.2},
    {"event": "OnLoggerEvent", "Port": 5, "LoggerStatus": 23}
  ]
})";

} // namespace

// Gives each test its own folder, window and configuration. The module state is shared by the
// whole process, so it is reset before a window exists; counts such as the one call on port 5 are
// then the test's own.
class LoggingSession : public ::testing::Test
{
protected:
    LoggingSession() { resetModuleState(); }

    void start(const char *configuration)
    {
        // The temporary stream is closed at the end of its statement, so the file is complete
        // before the variable names it, and both are in place before the window is built.
        const std::filesystem::path config = folder_.filePath("ambaro.json").toStdString();
        std::ofstream(config) << configuration;
        setenv("AMBARO_CONFIG", config.c_str(), 1);

        Host host = Host::system();
        host.programFolder = folder_.path().toStdString();
        // Replaces the system's way of opening a document with nothing, so a test cannot start
        // another program.
        host.openDocument = [](const std::filesystem::path &) {};
        window_ = std::make_unique<TForm1Cls>(std::move(host));
        window_->show();
    }

    ~LoggingSession() override
    {
        // The window goes first, while the variable is still set; left to the member destructors
        // it would go after unsetenv.
        window_.reset();
        unsetenv("AMBARO_CONFIG");
    }

    TForm1Cls &window() { return *window_; }
    std::filesystem::path folder() const { return folder_.path().toStdString(); }

    bool waitForStatusLine(const std::string &ending)
    {
        // qWaitFor keeps processing Qt events while it polls, and gives false if the line has not
        // come within 15 seconds.
        return QTest::qWaitFor([&] { return containsLine(*window().memStatus, ending); }, 15000);
    }

    ModalBoxes boxes;

private:
    // Declared before window_, so the folder is removed after the window that records into it is
    // gone.
    QTemporaryDir folder_;
    std::unique_ptr<TForm1Cls> window_;
};

TEST_F(LoggingSession, FromStartUpToARecordedCallAndBack)
{
    start(kScriptedCall);
    // The panes hold single-byte Windows-1252 text, hence \xe3 for the accented letter here and
    // \xe7 and \xba further down.
    EXPECT_TRUE(paneLines(*window().memStatus).at(0).find("Vers\xe3o DLL -> ") !=
                std::string::npos);

    QTest::mouseClick(window().btnInicia, Qt::LeftButton);
    EXPECT_TRUE(containsLine(*window().memStatus, ">Placa inicializada com sucesso"));
    EXPECT_EQ(window().lblQtdePlacas->text(), "2");
    // Two boards of 30 channels each. Port numbers run higher than this count, as port 90 below
    // shows.
    EXPECT_EQ(window().lblQtdeCanais->text(), "60");
    EXPECT_TRUE(
        containsLine(*window().memStatus, ">(Porta 2) Alarme automatico configurado com sucesso"));

    QTest::mouseClick(window().btnLoggerOn, Qt::LeftButton);
    EXPECT_TRUE(containsLine(*window().memStatus, ">(Porta 90) Criou controle de grava\xe7\xe3o"));

    // The script waits for port 5 to be recording, sleeps 1.2 seconds and sends the line off. The
    // stop line therefore marks the end of the call, and every check after it depends on that, so
    // a timeout ends the test here.
    ASSERT_TRUE(
        waitForStatusLine("(Porta 5) (OnRecordStop) - InputBuffer desabilitado com sucesso"))
        << "the scripted call did not end";

    const std::vector<std::string> incoming = paneLines(*window().memEntrantes);
    // One line stands before the call's own, and the size must hold before incoming[1] is read.
    ASSERT_EQ(incoming.size(), 2);
    EXPECT_TRUE(incoming[1].ends_with(
        ">(Porta 5) (OnLoggerEvent) - Entrante(ID: 1133224455, E1 N\xba: 4002)"));
    // Only the presence of each line is checked, not their order.
    for (const char *ending :
         {">(Porta 5) (OnLoggerEvent) - Logger LineReady Entrante(Caller ID: 1133224455, E1 "
          "Number: 4002)",
          ">(Porta 5) (OnLoggerEvent) - Iniciando grava\xe7\xe3o",
          ">(Porta 5) (OnRecordStart) - Gravando...",
          ">(Porta 5) (OnCallerID) - CallerID:1133224455", ">(Porta 35) R2 ---> 13",
          ">(OnE1Alarm) - Placa 1 ->Perda de sinal ON",
          ">(Porta 5) (OnLoggerEvent) - Logger LineOff",
          ">(Porta 5) (OnLoggerEvent) - Grava\xe7\xe3o finalizada", ">(Porta 5) 1",
          ">(Porta 5) (OnRecordStop) - Parou de gravar"})
        EXPECT_TRUE(containsLine(*window().memStatus, ending)) << ending;
    // PortCalls counts from zero, so port 5 is element 4.
    EXPECT_EQ(PortCalls[4].CallCount, 1);
    // Duration is in days, so 1.0 / 86400 is one second, which the scripted sleep of 1.2 seconds
    // exceeds.
    EXPECT_GT(PortCalls[4].Duration, 1.0 / 86400);
    EXPECT_EQ(window().lblCanaisEmGravacao->text(), "0");

    // One recording, in the folder of the hour it began, named after the port
    // and the time.
    std::vector<std::filesystem::path> recordings;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder())) {
        if (entry.path().extension() == ".wav")
            recordings.push_back(entry.path());
    }
    ASSERT_EQ(recordings.size(), 1);
    const std::filesystem::path &wav = recordings[0];
    EXPECT_TRUE(
        std::regex_match(wav.filename().string(), std::regex(R"(GLogger05-\d{8}_\d{6}\.wav)")));
    // The prefix \"GLogger05-\" takes ten characters, the date eight and the underscore one, so
    // the hour is the two characters at 19. The regular expression above has to hold for that
    // position to be right.
    EXPECT_EQ(wav.parent_path().filename().string(), wav.filename().string().substr(19, 2));
    EXPECT_EQ(wav.parent_path().parent_path(), folder());
    const std::string bytes = fileBytes(wav);
    ASSERT_GE(bytes.size(), 44);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    // The RIFF size leaves out the eight bytes of the tag and of the size itself.
    EXPECT_EQ(le32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(le32(bytes, 24), 8000) << "8 kHz";
    EXPECT_GT(bytes.size(), 44 + 8000) << "over a second of audio";

    QTest::mouseClick(window().btnLoggerOff, Qt::LeftButton);
    EXPECT_TRUE(
        containsLine(*window().memStatus, ">(Porta 90) Controle de grava\xe7\xe3o *Desativado*"));
    QTest::mouseClick(window().btnFinaliza, Qt::LeftButton);
    EXPECT_TRUE(containsLine(*window().memStatus, ">A Ambaro foi finalizada com sucesso!"));
    EXPECT_TRUE(window().close());
    EXPECT_TRUE(boxes.seen().empty()) << boxes.texts().join(" | ").toStdString();
}

// After Inicia a close is refused with one warning box. After Finaliza the same call succeeds, and
// the count still at one shows that no second box came up.
TEST_F(LoggingSession, TheGuardKeepsTheWindowOpenWhileTheLibraryRuns)
{
    start(kScriptedCall);
    QTest::mouseClick(window().btnInicia, Qt::LeftButton);
    EXPECT_FALSE(window().close());
    ASSERT_EQ(boxes.seen().size(), 1);
    EXPECT_EQ(boxes.seen()[0].title, "Aviso");
    QTest::mouseClick(window().btnFinaliza, Qt::LeftButton);
    EXPECT_TRUE(window().close());
    EXPECT_EQ(boxes.seen().size(), 1);
}

// The answers are keyed by port, so a single port fails while its neighbours go on. The expected
// list is exact and ordered: three errors from LoggerOn, two from LoggerOff and one from Finaliza.
TEST_F(LoggingSession, FailingOperationsGiveTheirCodesAndPortsAndNothingElse)
{
    start(R"({
      "traffic": {"callsPerMinute": 0, "alarmsPerHour": 0, "errorsPerHour": 0},
      "answers": {
        "CreateLogger": {"3": -7},
        "SetRecordFormat": {"4": -6},
        "EnableInputBuffer": {"5": -4},
        "DestroyLogger": {"30": -8},
        "DisableDriver": -1
      }
    })");
    QTest::mouseClick(window().btnInicia, Qt::LeftButton);
    QTest::mouseClick(window().btnLoggerOn, Qt::LeftButton);
    QTest::mouseClick(window().btnLoggerOff, Qt::LeftButton);
    QTest::mouseClick(window().btnFinaliza, Qt::LeftButton);

    std::vector<std::string> errors;
    for (const std::string &line : paneLines(*window().memStatus)) {
        // Drops everything up to the first '>'. A line without one is kept whole, since npos + 1
        // wraps to 0.
        if (line.find("Erro") != std::string::npos)
            errors.push_back(line.substr(line.find('>') + 1));
    }
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "(Porta 3) Erro ao criar controle de grava\xe7\xe3o.nRet -7",
                          "(Porta 4) Erro ao setar formato de grava\xe7\xe3o como WavePCM.nRet -6",
                          "(Porta 5) Erro ao habilitar amostras para a placa.nRet -4",
                          // The library's own answer: port 3 never got its logger.
                          "(Porta 3) Erro ao desativar controle de grava\xe7\xe3o.nRet -8",
                          "(Porta 30) Erro ao desativar controle de grava\xe7\xe3o.nRet -8",
                          "Erro ao finalizar a Ambaro.nRet -1"}));
    EXPECT_FALSE(containsLine(*window().memStatus, ">(Porta 3) Criou controle de grava\xe7\xe3o"));
    EXPECT_TRUE(
        containsLine(*window().memStatus, ">(Porta 29) Controle de grava\xe7\xe3o *Desativado*"));
    EXPECT_TRUE(window().tlx->DriverEnabled()) << "the failed shutdown left the library running";
    // Finaliza failed and the driver is still enabled, so the guard refuses the close as it would
    // before any shutdown.
    EXPECT_FALSE(window().close());
}
