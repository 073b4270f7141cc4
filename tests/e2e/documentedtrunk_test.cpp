// SPDX-License-Identifier: Apache-2.0
// The README's "Logging a real trunk" with the files of docs/examples: a
// capture made from the ready call list, followed by a capture board that
// trunk.json configures, logs the list's calls in the window.
#include "filebytes.h"
#include "form1.h"
#include "modalboxes.h"
#include "modulestate.h"
#include "panetext.h"
#include "shellrun.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

namespace {

const std::filesystem::path kExamples = EXAMPLES_FOLDER;

bool hasLine(const LogPane &pane, const std::string &ending)
{
    for (const std::string &line : paneLines(pane)) {
        if (line.ends_with(ending))
            return true;
    }
    return false;
}

class DocumentedTrunk : public ::testing::Test
{
protected:
    ~DocumentedTrunk() override { unsetenv("AMBARO_CONFIG"); }

    QTemporaryDir folder_;
    ModalBoxes boxes_;
};

TEST_F(DocumentedTrunk, TheTrunkConfigurationFollowsACaptureOfTheReadyCallList)
{
    const std::filesystem::path folder = folder_.path().toStdString();
    // As the README says: the capture, and trunk.json beside it.
    const ShellRun written = runShell(std::string(E1DECODE_PATH) + " --write-capture '" +
                                      (kExamples / "calls.json").string() + "' '" +
                                      (folder / "trunk.e1cap").string() + "' 2>&1");
    ASSERT_EQ(written.status, 0) << written.output;
    std::ofstream(folder / "trunk.json", std::ios::binary) << fileBytes(kExamples / "trunk.json");
    setenv("AMBARO_CONFIG", (folder / "trunk.json").c_str(), 1);

    resetModuleState();
    Host host = Host::system();
    host.programFolder = folder;
    host.openDocument = [](const std::filesystem::path &) {};
    auto window = std::make_unique<TForm1Cls>(std::move(host));
    window->show();
    window->CheckBox1->setChecked(false);
    QTest::mouseClick(window->btnInicia, Qt::LeftButton);
    QTest::mouseClick(window->btnLoggerOn, Qt::LeftButton);
    // The two answered incoming calls reach their pane, the busy outgoing
    // one the status pane only, and the capture's end, followed, is a loss
    // of signal once no data comes.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return hasLine(*window->memEntrantes, ": 4002)") &&
                   hasLine(*window->memEntrantes, ": 4010)") &&
                   hasLine(*window->memStatus, "Ocupada") &&
                   hasLine(*window->memStatus, ">(OnE1Alarm) - Placa 1 ->Perda de sinal ON");
        },
        30000))
        << "status pane:\n"
        << [&] {
               std::string text;
               for (const std::string &line : paneLines(*window->memStatus))
                   text += line + '\n';
               return text;
           }();
    for (const std::string &line : paneLines(*window->memSaintes))
        EXPECT_EQ(line, "") << "an unanswered call has no pane line";
    QTest::mouseClick(window->btnLoggerOff, Qt::LeftButton);
    QTest::mouseClick(window->btnFinaliza, Qt::LeftButton);
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(boxes_.seen().empty()) << boxes_.texts().join(" | ").toStdString();
}

} // namespace
