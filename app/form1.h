// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "audiofile/formats.h"
#include "callrecord/recordinglists.h"

#include "browser/callbrowser.h"
#include "callsinprogress.h"
#include "callstorage.h"
#include "format/logline.h"
#include "host.h"
#include "statistics/statisticswindow.h"
#include "trunks/livetrunks.h"
#include "trunks/trunkswindow.h"
#include "ui_form1.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

class QMessageBox;
class QSessionManager;

// The program's one window: the board and logger commands, the status panel,
// the three log panes and the telephony control tlx.
class TForm1Cls final : public QWidget, public Ui::Form1Cls
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm1Cls)

public:
    explicit TForm1Cls(Host host, QWidget *parent = nullptr);

public slots:
    void cmdInicia_Click();
    void cmdLoggerOff_Click();
    void cmdLoggerOn_Click();
    void tlxLoggerEvent(QObject *ASender, short Port, short LoggerStatus);
    void FormCloseQuery(QObject *Sender, bool &CanClose);
    void btnFinalizaClick();
    void btnLimpaLogClick();
    void btnLeiaMeClick();
    // Opens the call browser, or brings it to the front.
    void btnChamadasClick();
    // Opens "Troncos", the boards' trunks right now, or brings it to the
    // front.
    void btnTroncosClick();
    // Opens the traffic figures' window, or brings it to the front.
    void btnEstatisticasClick();
    void tlxRecordStop(QObject *ASender, short Port, short StopStatus);
    void tlxRecordStart(QObject *ASender, short Port);
    void tlxR2Received(QObject *ASender, short Port, short Signal);
    void btnSalvarlogClick();
    void tlxDigitDetected(QObject *ASender, short Port, short Digit);
    void tlxE1Alarm(QObject *ASender, short Card, short E1Id, short AlarmCode, short AlarmData);
    void tlxCallerID(QObject *ASender, short Port, const QString &Number);
    void FormCreate(QObject *Sender);
    void tlxErrorDetected(QObject *ASender, short Card, short ErrorCode);

    // The system asks the program to end (a signal). The first request goes
    // through the close guard; one more within 10 s of a refusal stops the
    // library as "Finaliza Ambaro" does and ends the program.
    void terminationRequested();

signals:
    // A call the window watched has ended: its record, whole.
    void callEnded(const calls::CallRecord &call);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void WriteLog(std::int32_t Port, std::string_view Text);
    void WriteIncomingLog(std::int32_t Port, std::string_view Text);
    void WriteOutgoingLog(std::int32_t Port, std::string_view Text);

    std::string timeText() const;
    void reportUnreadableFilter(const std::string &filter);
    // A port's call's numbers as the DLL gives them, in Windows-1252.
    struct CallNumbers
    {
        std::string callingNumber;
        std::string dialledNumber;
    };
    CallNumbers readCallNumbers(short Port);
    void lineReady(short Port);
    void lineOff(short Port);
    std::filesystem::path newRecordingPath(short Port, TimePoint now);
    bool closeQueryAllows();
    void reportLinesInMemory(const std::filesystem::path &cacheFolder);
    void openCallStorage();
    void commitData(QSessionManager &manager);

    Host host_;
    // The box telling that the channel filter does not convert, while it is
    // open, and the filter text it was opened for.
    QPointer<QMessageBox> filterErrorBox_;
    std::optional<std::string> reportedFilter_;
    // Ports whose current call the window asked to record: line off stops
    // exactly these, whatever "Com Gravação" says by then.
    std::set<short> recordedCalls_;
    // The recording names handed out in the current second, which the
    // library may not have created yet.
    std::set<std::filesystem::path> recordingNames_;
    TimePoint recordingNamesSecond_;
    // What e1logger.conf's [recording] chose: the format the recordings'
    // names end in, which the library writes, and its bitrate (0: the
    // format's default), RecordFile's third text.
    const audiofile::Format *recordingFormat_ = &audiofile::defaultFormat();
    int recordingBitrate_ = 0;
    // The calls on the boards' channels, from their first event to their end.
    CallsInProgress calls_{[this](const calls::CallRecord &call) { emit callEnded(call); }};
    // The calls that ended, their recordings' hashes and retention.
    std::unique_ptr<CallStorage> storage_;
    // Which calls are not recorded (e1logger.conf's [recording]); none
    // while a list the settings name cannot be used.
    calls::RecordingLists recordingLists_;
    bool recordingListUnusable_ = false;
    // The "Chamadas" window, made the first time it is asked for and kept.
    QPointer<CallBrowser> browser_;
    // The boards' trunks right now, from the events; their alarms go to the
    // store. "Troncos" shows them, made the first time it is asked for.
    LiveTrunks live_{{[this](const livestate::AlarmInterval &interval) {
                          if (storage_)
                              storage_->alarmChanged(interval);
                      },
                      [this](const livestate::ErrorCounts &counts) {
                          if (storage_)
                              storage_->errorsCounted(counts);
                      },
                      [this](int board, calls::Time at) {
                          if (storage_)
                              storage_->trunkHeardAgain(board, at);
                      }}};
    QPointer<TrunksWindow> trunksWindow_;
    // The "Estatísticas" window, made the first time it is asked for and kept.
    QPointer<StatisticsWindow> statistics_;
    // The recording each port is writing, relative to the program folder,
    // from its start to OnRecordStop.
    std::map<short, std::string> recordingOfPort_;
    // When the close guard last refused a termination request.
    std::optional<TimePoint> terminationRefusedAt_;
    // Whether the user has been told that the panes keep lines in memory.
    bool linesInMemoryReported_ = false;
};
