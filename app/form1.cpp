// SPDX-License-Identifier: Apache-2.0
#include "form1.h"

#include "applicationerror.h"
#include "format/messages.h"
#include "logfile.h"
#include "windowlook.h"
#include "windowsettings.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSessionManager>
#include <QTimer>

#include <array>

TForm1Cls::TForm1Cls(Host host, QWidget *parent) : QWidget(parent), host_(std::move(host))
{
    setupUi(this);
    tlx->setDispatchFactory(host_.createControl);
    connect(tlx, &TOleControl::eventFailed, this,
            [](const QString &message) { showApplicationError(message.toStdString()); });

    applyWindowFont(this);
    fitLabelsToText(this);
    for (QLabel *label : {lblQtdePlacas, lblQtdeCanais, lblCanaisEmGravacao})
        styleValueLabel(label);
    showLogo(Image1);
    for (LogPane *pane : {memStatus, memEntrantes, memSaintes})
        connect(pane, &LogPane::linesKeptInMemory, this, &TForm1Cls::reportLinesInMemory);
    memEntrantes->appendLine({});
    memSaintes->appendLine({});
    move(442, 292);

    connect(qApp, &QGuiApplication::commitDataRequest, this, &TForm1Cls::commitData);

    runHandler([this] { FormCreate(this); });
    openCallStorage();
    // The trunks' seconds go on between events: errors are judged and the
    // last minute moves on.
    auto *seconds = new QTimer(this);
    connect(seconds, &QTimer::timeout, this, [this] { live_.tick(timeOf(host_.now())); });
    seconds->start(std::chrono::seconds(1));
    // The trunks' changes go to the archive's live view together, a few
    // times a second.
    auto *changes = new QTimer(this);
    connect(changes, &QTimer::timeout, this, [this] {
        if (!storage_->sendsLive())
            return;
        live_.changes(timeOf(host_.now()),
                      [this](const nlohmann::json &trunk) { storage_->liveChanged(trunk); });
    });
    changes->start(std::chrono::milliseconds(250));
}

void TForm1Cls::openCallStorage()
{
    const WindowSettings settings =
        readWindowSettings(host_.settingsFile, host_.hostName, host_.programFolder);
    for (const std::string &problem : settings.problems)
        WriteLog(0, problem);
    recordingFormat_ = settings.recordingFormat;
    recordingBitrate_ = settings.recordingBitrate;
    recordingLists_ = settings.recordingLists;
    recordingListUnusable_ = settings.recordingListUnusable;
    storage_ = std::make_unique<CallStorage>(settings.site, settings.storeFile, host_.programFolder,
                                             settings.retention, settings.archive);
    connect(storage_.get(), &CallStorage::statusLine, this,
            [this](const std::string &line) { WriteLog(0, line); });
    connect(this, &TForm1Cls::callEnded, storage_.get(), &CallStorage::add);
    if (!storage_->retains())
        return;
    constexpr auto kSweepInterval = std::chrono::minutes(10);
    auto *sweeps = new QTimer(this);
    connect(sweeps, &QTimer::timeout, this, [this] { storage_->sweep(timeOf(host_.now())); });
    sweeps->start(kSweepInterval);
    storage_->sweep(timeOf(host_.now()));
}

void TForm1Cls::FormCreate(QObject *)
{
    std::array<char, 256> version{};
    const short dllCode = tlx->GetVersion(Tambaro::bufferArgument(version.data()), 0);
    WriteLog(0, msg::dllVersionText(dllCode, version));

    // The same buffer, not cleared: a library that writes nothing leaves the
    // DLL's text in it.
    const short ocxCode = tlx->GetVersion(Tambaro::bufferArgument(version.data()), 1);
    WriteLog(0, msg::ocxVersionText(ocxCode, version));

    for (const char *programFiles : {"Arquivos de Programas", "Program Files"}) {
        const std::filesystem::path folder = host_.driveRoot / programFiles;
        std::error_code error;
        if (std::filesystem::is_directory(folder, error)) {
            tlx->setConfigPath(QString::fromStdString((folder / "Ambaro4").string()));
            break;
        }
    }
}

void TForm1Cls::FormCloseQuery(QObject *, bool &CanClose)
{
    if (!tlx->DriverEnabled())
        return;
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Aviso"),
                    QStringLiteral("Você deve finalizar a Ambaro antes de fechar a aplicação"),
                    QMessageBox::Ok, this);
    box.exec();
    CanClose = false;
}

bool TForm1Cls::closeQueryAllows()
{
    bool canClose = true;
    // A control that cannot tell whether the library runs must not keep the
    // user in: its error is shown and the window goes.
    runHandler([&] { FormCloseQuery(this, canClose); });
    return canClose;
}

void TForm1Cls::closeEvent(QCloseEvent *event)
{
    if (closeQueryAllows()) {
        event->accept();
        if (browser_)
            browser_->close();
        if (trunksWindow_)
            trunksWindow_->close();
    } else {
        event->ignore();
    }
}

void TForm1Cls::terminationRequested()
{
    // A second request soon after a refusal means it: the system (or the
    // user at the terminal) will not take no for an answer.
    constexpr auto kInsistence = std::chrono::seconds(10);
    const TimePoint now = host_.now();
    if (terminationRefusedAt_ && now - *terminationRefusedAt_ <= kInsistence) {
        terminationRefusedAt_.reset();
        btnFinalizaClick();
        host_.endProgram();
        return;
    }
    // Set before asking: a request that arrives while the guard's box is
    // open counts as the second.
    terminationRefusedAt_ = now;
    if (close())
        terminationRefusedAt_.reset();
}

void TForm1Cls::commitData(QSessionManager &manager)
{
    // At log-off the desktop asks first; a running library refuses it.
    if (manager.allowsInteraction()) {
        const bool allowed = closeQueryAllows();
        manager.release();
        if (!allowed)
            manager.cancel();
        return;
    }
    // No box may be shown: refuse while the library runs, or when the
    // control cannot tell.
    bool running = true;
    try {
        running = tlx->DriverEnabled();
    } catch (const std::exception &) {
    }
    if (running)
        manager.cancel();
}

std::string TForm1Cls::timeText() const
{
    return longTimeText(localTime(host_.now()));
}

void TForm1Cls::WriteLog(std::int32_t Port, std::string_view Text)
{
    if (!chkMostrarLog->isChecked())
        return;
    const std::string filter = txtCanal->text().toStdString();
    if (!isBlankFilter(filter)) {
        const std::optional<std::int32_t> channel = strictInteger(filter);
        // A text on its way to a number ("-", "0x") matches no channel. The
        // handler that writes goes on: only the user is told.
        if (!channel) {
            reportUnreadableFilter(filter);
            return;
        }
        reportedFilter_.reset();
        if (!filterShows(*channel, Port))
            return;
    } else {
        reportedFilter_.reset();
    }
    memStatus->appendLine(logLine(timeText(), Port, PortLabel::Porta, Text));
}

void TForm1Cls::reportUnreadableFilter(const std::string &filter)
{
    // Status lines come with every signal: one box at a time, once for each
    // text, and never a nested event loop inside the handler.
    if ((filterErrorBox_ && filterErrorBox_->isVisible()) || reportedFilter_ == filter)
        return;
    reportedFilter_ = filter;
    filterErrorBox_ = openApplicationError(ApplicationError::notAValidInteger(filter).what(), this);
}

void TForm1Cls::WriteIncomingLog(std::int32_t Port, std::string_view Text)
{
    if (chkMostrarLog->isChecked())
        memEntrantes->appendLine(logLine(timeText(), Port, PortLabel::Porta, Text));
}

void TForm1Cls::WriteOutgoingLog(std::int32_t Port, std::string_view Text)
{
    if (chkMostrarLog->isChecked())
        memSaintes->appendLine(logLine(timeText(), Port, PortLabel::NPort, Text));
}

// Once, whichever pane it was and whatever the filter shows: the panes go on
// working, only the machine's memory is at stake.
void TForm1Cls::reportLinesInMemory(const std::filesystem::path &cacheFolder)
{
    if (linesInMemoryReported_)
        return;
    linesInMemoryReported_ = true;
    memStatus->appendLine(
        logLine(timeText(), 0, PortLabel::Porta, msg::linesInMemoryText(cacheFolder.string())));
}

void TForm1Cls::btnLimpaLogClick()
{
    memStatus->clearLines();
}

void TForm1Cls::btnSalvarlogClick()
{
    runHandler([this] {
        saveLog(*memStatus, host_.programFolder / "Log.txt");
        saveLog(*memEntrantes, host_.programFolder / "Log_Entrantes.txt");
        saveLog(*memSaintes, host_.programFolder / "Log_Saintes.txt");
        WriteLog(0, msg::LogSaved);
    });
}

void TForm1Cls::btnLeiaMeClick()
{
    host_.openDocument(host_.programFolder / "Leiame.txt");
}

void TForm1Cls::btnTroncosClick()
{
    if (!trunksWindow_)
        trunksWindow_ = new TrunksWindow(
            live_, [this] { return timeOf(host_.now()); }, this);
    trunksWindow_->show();
    trunksWindow_->raise();
    trunksWindow_->activateWindow();
}

void TForm1Cls::btnChamadasClick()
{
    if (!browser_) {
        browser_ = new CallBrowser(
            {storage_->file(), storage_->recordings(), host_.browserStateFile, host_.openDocument},
            this);
        connect(storage_.get(), &CallStorage::callStored, browser_.data(),
                &CallBrowser::addStoredCall);
    }
    browser_->show();
    browser_->raise();
    browser_->activateWindow();
}

void TForm1Cls::btnEstatisticasClick()
{
    if (!statistics_) {
        statistics_ = new StatisticsWindow(storage_->file(), this);
        connect(storage_.get(), &CallStorage::callStored, statistics_.data(),
                &StatisticsWindow::callStored);
    }
    statistics_->show();
    statistics_->raise();
    statistics_->activateWindow();
}
