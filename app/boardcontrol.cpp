// SPDX-License-Identifier: Apache-2.0
// Starting and stopping the library, arming and disarming the loggers.
#include "form1.h"

#include "ambaro/modes.h"
#include "applicationerror.h"
#include "format/messages.h"
#include "format/signalling.h"
#include "modulestate.h"
#include "windowlook.h"

#include <QApplication>

namespace {

constexpr short kStartupParameter = 623;

// The hourglass while the library starts, put back however the start ends.
class HourglassCursor final
{
public:
    HourglassCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~HourglassCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time for a single override.
    HourglassCursor(const HourglassCursor &) = delete;
    HourglassCursor &operator=(const HourglassCursor &) = delete;
};

// The loggers watch the first span of every board: ports 1 to 30, 61 to 90,
// and so on.
template <typename Step> void forEachLoggerPort(Step &&step)
{
    const std::int32_t boards = NumBoards;
    for (std::int32_t board = 0; board < boards; ++board) {
        // Positions count from 1, as ports do: with 60 ports to a board, position 1 of the second
        // board is 60 + 1 = port 61.
        for (int position = 1; position <= kFirstSpanPorts; ++position)
            step(board * kPortsPerBoard + position);
    }
}

} // namespace

// Starts the driver, then asks it for its counts and versions and sets up each card. A failed
// start ends the handler early and leaves NumBoards and NumChannels as they were, so the logger
// buttons go on working from the earlier count.
void TForm1Cls::cmdInicia_Click()
{
    runHandler([this] {
        WriteLog(0, msg::StartingBoard);
        short code = 0;
        {
            // The block puts the cursor back before the outcome is logged, and also when a call in
            // it throws.
            HourglassCursor hourglass;
            code = tlx->EnableDriver();
            tlx->GetErrorMessage(code, Tambaro::bufferArgument(ErrorTextBuffer.data()));
        }
        if (code != 0) {
            WriteLog(0, msg::startFailedText(code, ErrorTextBuffer));
            return;
        }
        WriteLog(0, msg::BoardStarted);
        tlx->SetStartupParameter(kStartupParameter);
        NumBoards = tlx->BoardCount();
        // Two ports make one channel: 60 ports give 30 channels.
        NumChannels = tlx->GetPortCount() / 2;
        setValueCaption(lblQtdePlacas, QString::number(NumBoards));
        setValueCaption(lblQtdeCanais, QString::number(NumChannels));
        WriteLog(0, msg::driverVersionText(tlx->DriverVersion()));
        WriteLog(0, msg::firmwareVersionText(tlx->FirmwareVersion()));

        const short cards = tlx->GetCardCount();
        // Counted in int, since a short could never pass a count of 32767 to end the loop.
        for (int number = 1; number <= cards; ++number) {
            const auto card = static_cast<short>(number);
            // The results are logged but not tested, so a card that refuses one setting still gets
            // the other, and the cards after it get both.
            WriteLog(card, msg::cardSyncText(tlx->SetCardSync(card, ambaro::cardsync::Line)));
            WriteLog(card, msg::autoAlarmText(
                               tlx->SetAutoAlarm(card, ambaro::autoalarm::ReportAndAnswer)));
        }
    });
}

// Stops the library first and touches the window's own records only if that worked: after a failed
// stop the calls in progress are still followed. The outcome is logged either way.
void TForm1Cls::btnFinalizaClick()
{
    runHandler([this] {
        const short code = tlx->DisableDriver();
        // A stopped library has ended every recording, and every call.
        if (code == 0) {
            recordedCalls_.clear();
            calls_.stopListeningAll(host_.now());
            live_.boardsStopped(timeOf(host_.now()));
        }
        WriteLog(0, msg::driverStopText(code));
    });
}

// Arms every logger port on its own. A refused format or input buffer is only logged, and the
// logger stays in place without it.
void TForm1Cls::cmdLoggerOn_Click()
{
    runHandler([this] {
        RecordingCount = 0;
        forEachLoggerPort([this](std::int32_t port) {
            const auto Port = static_cast<short>(port);
            const short created = tlx->CreateLogger(Port, ambaro::loggermode::PassiveR2);
            if (created != 0) {
                WriteLog(port, msg::createLoggerFailedText(created));
                // Leaves this port's step only; the loop goes on with the next port.
                return;
            }
            WriteLog(port, msg::LoggerCreated);
            const short format = tlx->SetRecordFormat(Port, ambaro::recordformat::Pcm16);
            if (format != 0)
                WriteLog(port, msg::setRecordFormatFailedText(format));
            const short buffer = tlx->EnableInputBuffer(Port, ambaro::inputbuffer::Armed);
            if (buffer != 0)
                WriteLog(port, msg::enableSamplesFailedText(buffer));
        });
    });
}

// Goes through the same ports as arming does and logs a result for each, whether or not a logger
// was created there.
void TForm1Cls::cmdLoggerOff_Click()
{
    runHandler([this] {
        forEachLoggerPort([this](std::int32_t port) {
            const auto Port = static_cast<short>(port);
            const short code = tlx->DestroyLogger(Port);
            // Destroying a logger ends its port's recording, and the window
            // hears the rest of its call no more: the call is kept as it was.
            if (code == 0) {
                recordedCalls_.erase(Port);
                calls_.stopListening(Port, host_.now());
            }
            WriteLog(port, msg::destroyLoggerText(code));
        });
    });
}
