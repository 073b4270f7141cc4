// SPDX-License-Identifier: Apache-2.0
// A simulated session recorded as a capture and replayed by a capture board:
// the window's saved logs are the same apart from the times.
#include "filebytes.h"
#include "form1.h"
#include "modalboxes.h"
#include "modulestate.h"
#include "panetext.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Three calls, well apart, on both sides of the first board, forty times
// faster than real time; the simulated boards record their trunk.
std::string simulatedSession(const std::filesystem::path &capture)
{
    return R"({
      "speed": 40,
      "traffic": {"callsPerMinute": 0, "alarmsPerHour": 0, "errorsPerHour": 0},
      "record": ")" +
           capture.string() + R"(",
      "script": [
        {"wait": "logger", "port": 30},
        {"sleep": 2},
        {"call": {"port": 1, "direction": "in", "callerId": "11987654321", "e1Number": "4002",
                  "ringSeconds": 2, "holdSeconds": 4}},
        {"sleep": 12},
        {"call": {"port": 37, "direction": "out", "callerId": "1130302001",
                  "e1Number": "2125550000", "result": 2, "ringSeconds": 2}},
        {"sleep": 8},
        {"call": {"port": 12, "direction": "in", "callerId": "2133334444", "e1Number": "4010",
                  "ringSeconds": 2, "holdSeconds": 3, "hangup": "called"}}
      ]
    })";
}

// A saved log's lines without their times: what follows the first '>'.
std::vector<std::string> withoutTimes(const std::filesystem::path &file)
{
    std::istringstream text(fileBytes(file));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) {
        if (line.ends_with('\r'))
            line.pop_back();
        lines.push_back(line.substr(line.find('>') + 1));
    }
    return lines;
}

bool hasLine(const LogPane &pane, const std::string &ending)
{
    for (const std::string &line : paneLines(pane)) {
        if (line.ends_with(ending))
            return true;
    }
    return false;
}

class CaptureRoundTrip : public ::testing::Test
{
protected:
    ~CaptureRoundTrip() override { unsetenv("AMBARO_CONFIG"); }

    // Runs the window on a configuration until the status log shows the
    // line, saves the logs into the folder and closes the window.
    void session(const std::string &configuration, const std::filesystem::path &folder,
                 const std::string &lastLine)
    {
        resetModuleState();
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "ambaro.json") << configuration;
        setenv("AMBARO_CONFIG", (folder / "ambaro.json").c_str(), 1);
        Host host = Host::system();
        host.programFolder = folder;
        host.openDocument = [](const std::filesystem::path &) {};
        auto window = std::make_unique<TForm1Cls>(std::move(host));
        window->show();
        window->CheckBox1->setChecked(false); // no recordings: only the trunk's events
        QTest::mouseClick(window->btnInicia, Qt::LeftButton);
        QTest::mouseClick(window->btnLoggerOn, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return hasLine(*window->memStatus, lastLine); }, 20000))
            << "not seen: " << lastLine;
        QTest::mouseClick(window->btnSalvarlog, Qt::LeftButton);
        QTest::mouseClick(window->btnLoggerOff, Qt::LeftButton);
        QTest::mouseClick(window->btnFinaliza, Qt::LeftButton);
        EXPECT_TRUE(window->close());
        EXPECT_TRUE(boxes_.seen().empty()) << boxes_.texts().join(" | ").toStdString();
    }

    QTemporaryDir folder_;
    ModalBoxes boxes_;
};

TEST_F(CaptureRoundTrip, TheReplayedSessionsLogsAreTheSimulatedOnesApartFromTheTimes)
{
    const std::filesystem::path root = folder_.path().toStdString();
    const auto capture = root / "session.e1cap";
    // The last call ends: the called party hung up, the caller clears, and
    // the release guard frees the line.
    const std::string lastRelease = ">(Porta 42) R2 ---> 9";
    session(simulatedSession(capture), root / "simulated", lastRelease);
    ASSERT_TRUE(std::filesystem::exists(capture)) << "written as the control went away";

    session(R"({"speed": 40, "captures": [{"file": ")" + capture.string() + R"("}]})",
            root / "replayed", ">(OnE1Alarm) - Placa 1 ->Perda de sinal ON");

    for (const char *log : {"Log_Entrantes.txt", "Log_Saintes.txt"})
        EXPECT_EQ(withoutTimes(root / "replayed" / log), withoutTimes(root / "simulated" / log))
            << log;
    auto replayed = withoutTimes(root / "replayed" / "Log.txt");
    const auto simulated = withoutTimes(root / "simulated" / "Log.txt");
    // The end of the capture is a loss of signal, which the session did not have.
    ASSERT_FALSE(replayed.empty());
    EXPECT_EQ(replayed.back(), "(OnE1Alarm) - Placa 1 ->Perda de sinal ON");
    replayed.pop_back();
    EXPECT_EQ(replayed, simulated);
    EXPECT_GE(simulated.size(), 60u) << "the three calls' lines";
}

} // namespace
