// SPDX-License-Identifier: Apache-2.0
// The control's events: logger line events with the recording and timing of
// each call, record start and stop, and the signalling and alarm monitors.
#include "form1.h"

#include "ambaro/modes.h"
#include "applicationerror.h"
#include "callrecord/recordingname.h"
#include "encoding/cp1252.h"
#include "format/buffertext.h"
#include "format/messages.h"
#include "format/signalling.h"
#include "modulestate.h"
#include "windowlook.h"

#include <array>
#include <system_error>

namespace {

QString wideText(const std::filesystem::path &path)
{
    return QString::fromStdString(path.string());
}

} // namespace

void TForm1Cls::tlxLoggerEvent(QObject *, short Port, short LoggerStatus)
{
    runHandler([&] {
        if (LoggerStatus == kLineReady) {
            lineReady(Port);
            return;
        }
        if (LoggerStatus == kLineOff) {
            lineOff(Port);
            return;
        }
        calls_.loggerStatus(Port, LoggerStatus, host_.now());
        live_.loggerStatus(Port, LoggerStatus, timeOf(host_.now()));
        // A call that ends unanswered keeps the numbers its register carried.
        if (CallsInProgress::isBSignal(LoggerStatus)) {
            const CallNumbers numbers = readCallNumbers(Port);
            calls_.numbersKnown(Port, cp1252::toUtf8(numbers.callingNumber),
                                cp1252::toUtf8(numbers.dialledNumber), host_.now());
            live_.callIdentified(Port, std::nullopt, cp1252::toUtf8(numbers.callingNumber),
                                 cp1252::toUtf8(numbers.dialledNumber), timeOf(host_.now()));
        }
        if (const std::optional<std::string> text = loggerStatusText(LoggerStatus))
            WriteLog(Port, *text);
    });
}

TForm1Cls::CallNumbers TForm1Cls::readCallNumbers(short Port)
{
    CallNumbers call;
    // One buffer for both reads, zeroed before each: a read that writes
    // nothing gives an empty text, never the E1 number as the caller's.
    std::array<char, kDllTextBufferSize> buffer{};
    host_.dll.GetE1Number(Port, buffer.data());
    call.dialledNumber = bufferText(buffer);
    buffer.fill('\0');
    host_.dll.GetCallerId(Port, buffer.data());
    call.callingNumber = bufferText(buffer);
    return call;
}

void TForm1Cls::lineReady(short Port)
{
    const auto [callingNumber, dialledNumber] = readCallNumbers(Port);
    const bool incoming = tlx->GetCallDirection(Port) == 1;
    calls_.lineReady(Port, incoming, cp1252::toUtf8(callingNumber), cp1252::toUtf8(dialledNumber),
                     host_.now());
    live_.loggerStatus(Port, kLineReady, timeOf(host_.now()));
    live_.callIdentified(Port, incoming, cp1252::toUtf8(callingNumber),
                         cp1252::toUtf8(dialledNumber), timeOf(host_.now()));
    WriteLog(Port, msg::lineReadyStatusText(incoming, callingNumber, dialledNumber));
    if (incoming)
        WriteIncomingLog(Port, msg::lineReadyPaneText(incoming, callingNumber, dialledNumber));
    else
        WriteOutgoingLog(Port, msg::lineReadyPaneText(incoming, callingNumber, dialledNumber));

    const TimePoint now = host_.now();
    const std::tm local = localTime(now);
    std::error_code ignored; // a folder that cannot be made shows as RecordFile's error
    std::filesystem::create_directories(
        calls::recordingFolder(host_.programFolder, calls::portRecordingName(Port, local)),
        ignored);

    const short bufferCode = tlx->EnableInputBuffer(Port, ambaro::inputbuffer::Recording);
    if (bufferCode != 0)
        WriteLog(Port, msg::enableInputBufferFailedText(bufferCode));

    // A call the settings' lists do not record is not given RecordFile; its
    // call is stored with why it has none.
    std::string withheld;
    if (CheckBox1->isChecked()) {
        calls::CallRecord numbers;
        numbers.callingNumber = cp1252::toUtf8(callingNumber);
        numbers.dialledNumber = cp1252::toUtf8(dialledNumber);
        withheld = recordingListUnusable_
                       ? "not recorded: a list of the settings' [recording] cannot be used"
                       : recordingLists_.whyNotRecorded(numbers);
        if (!withheld.empty())
            storage_->recordingWithheld(Port, withheld);
    }
    if (CheckBox1->isChecked() && withheld.empty()) {
        const std::filesystem::path path = newRecordingPath(Port, now);
        // An empty text, as the board maker's control takes it, unless the
        // settings chose a bitrate.
        const short recordCode =
            tlx->RecordFile(Port, wideText(path),
                            recordingBitrate_ > 0 ? QString::number(recordingBitrate_) : QString());
        recordedCalls_.insert(Port);
        const std::string relative = path.lexically_relative(host_.programFolder).string();
        calls_.recording(Port, relative);
        if (recordCode == 0) {
            recordingOfPort_[Port] = relative;
            storage_->recordingStarted(relative);
        }
        WriteLog(Port, msg::recordFileText(recordCode));
    }

    if (CallRecord *call = portCallsEntry(Port))
        call->StartTime = dateTimeOf(host_.now());
}

std::filesystem::path TForm1Cls::newRecordingPath(short Port, TimePoint now)
{
    // Names carry the second: those of an earlier second cannot come again
    // unless the clock goes back, and then the files themselves are there.
    const TimePoint second = std::chrono::floor<std::chrono::seconds>(now);
    if (second != recordingNamesSecond_) {
        recordingNames_.clear();
        recordingNamesSecond_ = second;
    }
    std::filesystem::path path = calls::freeRecordingPath(
        host_.programFolder, calls::portRecordingName(Port, localTime(now)),
        [this](const std::filesystem::path &candidate) {
            // A link takes its name even where it leads nowhere: RecordFile
            // never writes through one. A name that cannot be checked is
            // tried: RecordFile reports it.
            std::error_code unknown;
            return recordingNames_.contains(candidate) ||
                   std::filesystem::exists(std::filesystem::symlink_status(candidate, unknown));
        },
        *recordingFormat_);
    recordingNames_.insert(path);
    return path;
}

void TForm1Cls::lineOff(short Port)
{
    calls_.lineOff(Port, host_.now());
    live_.loggerStatus(Port, kLineOff, timeOf(host_.now()));
    WriteLog(Port, msg::LineOff);
    // The box may have changed during the call: what counts is whether this
    // call's recording was asked for.
    if (recordedCalls_.erase(Port) > 0) {
        const short code = tlx->StopRecordFile(Port);
        WriteLog(Port, msg::stopRecordFileText(code));
    }
    // A port beyond the table keeps no times and no count.
    CallRecord *call = portCallsEntry(Port);
    if (!call)
        return;
    call->EndTime = dateTimeOf(host_.now());
    call->Duration = call->EndTime - call->StartTime;
    ++call->CallCount;
    WriteLog(Port, msg::callCountText(call->CallCount));
}

void TForm1Cls::tlxRecordStart(QObject *, short Port)
{
    runHandler([&] {
        WriteLog(Port, msg::Recording);
        ++RecordingCount;
        setValueCaption(lblCanaisEmGravacao, QString::number(RecordingCount));
    });
}

void TForm1Cls::tlxRecordStop(QObject *, short Port, short StopStatus)
{
    runHandler([&] {
        WriteLog(Port, msg::recordStopText(StopStatus));
        if (auto recording = recordingOfPort_.extract(Port))
            storage_->recordingStopped(recording.mapped());
        --RecordingCount;
        setValueCaption(lblCanaisEmGravacao, QString::number(RecordingCount));
        const short code = tlx->DisableInputBuffer(Port);
        WriteLog(Port, msg::disableInputBufferText(code));
    });
}

void TForm1Cls::tlxR2Received(QObject *, short Port, short Signal)
{
    runHandler([&] {
        calls_.lineSignal(Port, Signal, host_.now());
        live_.lineSignal(Port, Signal, timeOf(host_.now()));
        WriteLog(Port, r2SignalText(Port, Signal));
    });
}

void TForm1Cls::tlxDigitDetected(QObject *, short Port, short Digit)
{
    runHandler([&] {
        calls_.digit(Port, host_.now());
        live_.digit(Port, Digit, timeOf(host_.now()));
        WriteLog(Port, mfDigitText(Port, Digit));
    });
}

void TForm1Cls::tlxCallerID(QObject *, short Port, const QString &Number)
{
    runHandler([&] {
        calls_.callingNumber(Port, Number.toStdString(), host_.now());
        live_.callerId(Port, Number.toStdString(), timeOf(host_.now()));
        WriteLog(Port, callerIdText(Number.toStdU16String()));
    });
}

void TForm1Cls::tlxE1Alarm(QObject *, short Card, short E1Id, short AlarmCode, short AlarmData)
{
    runHandler([&] {
        live_.alarm(Card, E1Id, AlarmCode, AlarmData, timeOf(host_.now()));
        if (const std::optional<std::string> text = e1AlarmText(Card, AlarmCode, AlarmData))
            WriteLog(0, *text);
    });
}

void TForm1Cls::tlxErrorDetected(QObject *, short, short ErrorCode)
{
    runHandler([&] { WriteLog(0, errorDetectedText(ErrorCode)); });
}
