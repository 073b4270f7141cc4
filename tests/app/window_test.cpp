// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "windowfixture.h"

#include "ambaro/dispids.h"

#include <fstream>

#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QMetaMethod>
#include <QPushButton>

namespace id = ambaro::dispid;

struct VersionCase
{
    const char *name;
    std::int16_t dllCode;
    const char *dllText; // nullptr: the library writes nothing
    std::int16_t ocxCode;
    const char *ocxText;
    const char *dllLine;
    const char *ocxLine;
};

// Listed, and named in ctest, by its name rather than its bytes.
void PrintTo(const VersionCase &c, std::ostream *out)
{
    *out << c.name;
}

class VersionLines : public WindowFixture, public ::testing::WithParamInterface<VersionCase>
{
};

TEST_P(VersionLines, AreWrittenAtCreation)
{
    const VersionCase &c = GetParam();
    control().answer(id::GetVersion, [&c](const std::vector<ambaro::Variant> &args) {
        const bool dll = std::get<std::int16_t>(args.at(1)) == 0;
        if (const char *text = dll ? c.dllText : c.ocxText)
            FakeControl::writeBuffer(args.at(0), text, 256);
        return ambaro::Variant(dll ? c.dllCode : c.ocxCode);
    });
    openWindow();
    EXPECT_EQ(statusLines(), (std::vector<std::string>{"<14:23:05>" + cp(c.dllLine),
                                                       "<14:23:05>" + cp(c.ocxLine)}));
    EXPECT_EQ(control().journal(id::GetVersion),
              (std::vector<std::string>{"GetVersion(buffer,0)", "GetVersion(buffer,1)"}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, VersionLines,
    ::testing::Values(
        VersionCase{"Both", 0, "4.1.0", 0, "4.2.7", "Versão DLL -> 4.1.0", "Versão OCX -> 4.2.7"},
        VersionCase{"DllFails", -1, nullptr, 0, "4.2.7", "Versão DLL -> Falha",
                    "Versão OCX -> 4.2.7"},
        VersionCase{"OcxFails", 0, "4.1.0", 3, "x", "Versão DLL -> 4.1.0", "Versão OCX -> Falha"},
        VersionCase{"OcxWritesNothing", 0, "4.1.0", 0, nullptr, "Versão DLL -> 4.1.0",
                    "Versão OCX -> 4.1.0"},
        VersionCase{"NeitherWrites", 0, nullptr, 0, nullptr, "Versão DLL -> ", "Versão OCX -> "}),
    byName);

using MainWindow = WindowFixture;

TEST_F(MainWindow, VersionTextFillingTheWholeBufferIsShownWhole)
{
    const std::string full(256, 'v');
    control().answer(id::GetVersion, [&full](const std::vector<ambaro::Variant> &args) {
        FakeControl::writeBuffer(args.at(0), full, 256);
        return ambaro::Variant(std::int16_t{0});
    });
    openWindow();
    EXPECT_EQ(withoutTime(statusLines()),
              (std::vector<std::string>{cp("Versão DLL -> ") + full, cp("Versão OCX -> ") + full}));
}

TEST_F(MainWindow, ErrorTextsAreShownAsPlainText)
{
    control().failWith(id::GetVersion, "<b>Member</b> not found");
    openWindow();
    ASSERT_EQ(boxes.seen().size(), 1);
    EXPECT_EQ(boxes.seen()[0].text, "<b>Member</b> not found.");
    EXPECT_EQ(boxes.seen()[0].format, Qt::PlainText);
}

TEST_F(MainWindow, ControlErrorAtCreationIsShownAndTheWindowStillOpens)
{
    control().failWith(id::GetVersion, "Member not found");
    openWindow();
    ASSERT_EQ(boxes.seen().size(), 1);
    EXPECT_EQ(boxes.seen()[0].title, "e1logger");
    EXPECT_EQ(boxes.seen()[0].text, "Member not found.");
    EXPECT_EQ(boxes.seen()[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(statusLines().empty());
    EXPECT_EQ(window().windowTitle(), "->Exemplo de Logger para placas Marandu E1");
}

struct ConfigPathCase
{
    const char *name;
    bool arquivos; // "Arquivos de Programas" exists
    bool programFiles;
    bool asFiles;         // as files rather than folders
    const char *expected; // under the drive root; nullptr: the stored path stays
};

// Listed, and named in ctest, by its name rather than its bytes.
void PrintTo(const ConfigPathCase &c, std::ostream *out)
{
    *out << c.name;
}

class ConfigPath : public WindowFixture, public ::testing::WithParamInterface<ConfigPathCase>
{
};

TEST_P(ConfigPath, PointsAtTheLibrarysFolder)
{
    const ConfigPathCase &c = GetParam();
    for (const auto &[present, name] : {std::pair{c.arquivos, "Arquivos de Programas"},
                                        std::pair{c.programFiles, "Program Files"}}) {
        if (!present)
            continue;
        if (c.asFiles)
            std::ofstream(driveRoot() / name) << "not a folder";
        else
            std::filesystem::create_directory(driveRoot() / name);
    }
    openWindow();
    const std::string stored = "put ConfigPath=\"C:\\Program Files\\Ambaro4\"";
    std::vector<std::string> expected = {stored};
    if (c.expected)
        expected.push_back("put ConfigPath=\"" + (driveRoot() / c.expected).string() + "\"");
    EXPECT_EQ(control().journal(id::ConfigPath), expected);
    EXPECT_EQ(window().tlx->ConfigPath().toStdString(),
              c.expected ? (driveRoot() / c.expected).string() : "C:\\Program Files\\Ambaro4");
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConfigPath,
    ::testing::Values(ConfigPathCase{"Both", true, true, false, "Arquivos de Programas/Ambaro4"},
                      ConfigPathCase{"Portuguese", true, false, false,
                                     "Arquivos de Programas/Ambaro4"},
                      ConfigPathCase{"English", false, true, false, "Program Files/Ambaro4"},
                      ConfigPathCase{"Neither", false, false, false, nullptr},
                      ConfigPathCase{"OnlyFiles", true, true, true, nullptr}),
    byName);

TEST_F(MainWindow, RefusesToCloseWhileTheLibraryRuns)
{
    bool running = true;
    control().answer(id::DriverEnabled, [&running](const auto &) {
        return ambaro::Variant(std::int16_t(running ? -1 : 0));
    });
    openWindow().show();

    EXPECT_FALSE(window().close());
    EXPECT_FALSE(window().close());
    EXPECT_TRUE(window().isVisible());
    ASSERT_EQ(boxes.seen().size(), 2);
    for (const ModalBoxes::Box &box : boxes.seen()) {
        EXPECT_EQ(box.title, "Aviso");
        EXPECT_EQ(box.text,
                  QString::fromUtf8("Você deve finalizar a Ambaro antes de fechar a aplicação"));
        EXPECT_EQ(box.icon, QMessageBox::NoIcon);
    }

    running = false;
    EXPECT_TRUE(window().close());
    EXPECT_EQ(boxes.seen().size(), 2) << "no question once the library is stopped";
}

TEST_F(MainWindow, AnErrorWhileAskingIsShownAndTheWindowCloses)
{
    control().failWith(id::DriverEnabled, "Catastrophic failure");
    openWindow().show();
    EXPECT_TRUE(window().close());
    EXPECT_FALSE(window().isVisible());
    ASSERT_EQ(boxes.texts(), QStringList{"Catastrophic failure."});
}

TEST_F(MainWindow, EventWithWrongParametersIsReported)
{
    openWindow();
    raise(id::OnLoggerEvent, {std::int16_t{5}});
    EXPECT_EQ(boxes.texts(), QStringList{"The control raised an event with too few parameters."});
}

namespace {
// Reads QObject's protected connection state for the test.
struct ConnectionProbe : QObject
{
    static auto signalConnectedTest() { return &ConnectionProbe::isSignalConnected; }
};

QStringList connectWarnings;
void recordConnectWarnings(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (message.contains("connect"))
        connectWarnings << message;
}
} // namespace

TEST_F(MainWindow, EveryBindingOfTheLayoutResolves)
{
    connectWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordConnectWarnings);
    openWindow();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(connectWarnings.isEmpty()) << connectWarnings.join("\n").toStdString();

    // Each handler of the layout is reached through its binding.
    const auto isConnected = [](QObject *sender, const char *signal) {
        const int index = sender->metaObject()->indexOfSignal(signal);
        return index >= 0 && (sender->*ConnectionProbe::signalConnectedTest())(
                                 sender->metaObject()->method(index));
    };
    for (QPushButton *button :
         {window().btnInicia, window().btnLoggerOn, window().btnLoggerOff, window().btnFinaliza,
          window().btnLeiaMe, window().btnSalvarlog, window().btnLimpaLog})
        EXPECT_TRUE(isConnected(button, "clicked(bool)")) << button->objectName().toStdString();
    for (const char *signal :
         {"OnDigitDetected(QObject*,short,short)", "OnR2Received(QObject*,short,short)",
          "OnCallerID(QObject*,short,QString)", "OnRecordStart(QObject*,short)",
          "OnRecordStop(QObject*,short,short)", "OnLoggerEvent(QObject*,short,short)",
          "OnE1Alarm(QObject*,short,short,short,short)", "OnErrorDetected(QObject*,short,short)"})
        EXPECT_TRUE(isConnected(window().tlx, signal)) << signal;
}
