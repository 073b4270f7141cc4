// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archivesender/archivesender.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The program's own texts, as the Windows-1252 bytes the panes and logs
// carry. Converted once, at start-up, from this file's UTF-8.
namespace msg {

// The whole lines of the status and call panes. Each line the window writes
// is one constant or one call here; a handler never glues texts together.
// Codes are written in signed decimal; texts read from the library's buffers
// end at their first zero byte. Texts from outside (versions, error texts,
// caller ids, E1 numbers) show their control characters as "?".

// Window creation: the library's text, or a failure for a non-zero code.
std::string dllVersionText(std::int32_t code, std::span<const char> version);
std::string ocxVersionText(std::int32_t code, std::span<const char> version);

// Logs
extern const std::string LogSaved;
// The panes keep their lines in memory: the user's cache folder (its path,
// as the system gives it) could not take them, or there is none (empty).
std::string linesInMemoryText(std::string_view cacheFolder);

// Start-up and shutdown
extern const std::string StartingBoard;
// The code and the library's text for it, in parentheses.
std::string startFailedText(std::int32_t code, std::span<const char> errorText);
extern const std::string BoardStarted;
std::string driverVersionText(std::int32_t version);
std::string firmwareVersionText(std::int32_t version);
// A card's set-up steps: configured for code 0, the failure and its code
// otherwise.
std::string cardSyncText(std::int32_t code);
std::string autoAlarmText(std::int32_t code);
// Stopped for code 0, the failure and its code otherwise.
std::string driverStopText(std::int32_t code);

// Arming and disarming
std::string createLoggerFailedText(std::int32_t code);
extern const std::string LoggerCreated;
std::string setRecordFormatFailedText(std::int32_t code);
std::string enableSamplesFailedText(std::int32_t code);
// Destroyed for code 0, the failure and its code otherwise.
std::string destroyLoggerText(std::int32_t code);

// Logger events. Line ready gives the call's direction, caller and E1
// number in the status pane and, worded apart, in the pane of its direction.
std::string lineReadyStatusText(bool incoming, std::string_view callingNumber,
                                std::string_view dialledNumber);
std::string lineReadyPaneText(bool incoming, std::string_view callingNumber,
                              std::string_view dialledNumber);
extern const std::string LineOff;
// The port's calls so far, written when a call ends.
std::string callCountText(std::int32_t count);

// Recording. Each outcome text is the success for code 0, the failure and
// its code otherwise.
std::string enableInputBufferFailedText(std::int32_t code);
std::string recordFileText(std::int32_t code);
std::string stopRecordFileText(std::int32_t code);
extern const std::string Recording;
// The library's reason for a stop: 3 is a file that could not be written.
std::string recordStopText(std::int32_t stopStatus);
std::string disableInputBufferText(std::int32_t code);

// The window's settings (e1logger.conf): a file QSettings cannot read, and
// a value refused, named with its file, key and value, and the default kept.
enum class Setting {
    Site,
    StoreFile,
    RetentionDays,
    RetentionGigabytes,
    RecordingFormat,
    RecordingBitrate,
    ArchiveUrl,
    ArchiveToken
};
std::string settingsUnreadableText(std::string_view file);
std::string settingRejectedText(std::string_view file, Setting setting, std::string_view value);
// A no-record or record-only list (recording/never, recording/only) that
// cannot be used: no call is recorded until it can.
std::string recordingListUnusableText(std::string_view file, std::string_view key,
                                      std::string_view reason);

// The call store. Paths are UTF-8; reasons come from outside.
std::string storeFailingText(std::string_view file, std::string_view reason);
std::string storeDroppingText(std::string_view file);
std::string storeWritingAgainText(std::string_view file, std::int64_t lost);
// A call or a recording's hash the store will never take.
std::string storeRefusedText(std::string_view problem);
// A store older than the traffic figures builds them from its calls as it
// is opened: how far it has come, and its end.
std::string storeBuildingFiguresText(std::string_view file, std::int64_t done, std::int64_t total);
std::string storeFiguresBuiltText(std::string_view file, std::int64_t total);
// Sending to the archive: a settings file holding the token that others
// may read, sending stopped and resumed, the token refused, a recording
// that does not go. The archive's words and the errors come from outside,
// UTF-8.
std::string archiveTokenExposedText(std::string_view file);
std::string archiveStoppedText(const archivesender::SendingProblem &problem);
std::string archiveResumedText();
std::string archiveTokenRefusedText(const archivesender::SendingProblem &problem);
std::string archiveRecordingRefusedText(const archivesender::RefusedRecording &refused);
std::string archiveRecordingUnreadableText(const archivesender::UnreadableRecording &unreadable);
std::string archiveCallRefusedText(const archivesender::RefusedCall &refused);
// The archive's deletion order carried out here, or not wholly: its calls
// deleted, and the recordings that could not be. The number stays out of
// the line, and so of the logs saved: its owner asked to be forgotten.
std::string archiveDeletionText(const archivesender::DeletionCarriedOut &done);
// One line per retention sweep, and one for each recording it could not
// remove.
std::string retentionSweepText(std::int64_t files, std::uint64_t bytes);
std::string retentionFailureText(std::string_view problem);

// Pieces of the signalling and alarm texts (signalling.h).
extern const std::string R2FirstSpan;
extern const std::string R2SecondSpan;
extern const std::string MfFirstSpan;
extern const std::string MfSecondSpan;
extern const std::string CallerId;
extern const std::string AlarmBoard;
extern const std::string ErrorDetected;
extern const std::string LoggerEventPrefix;

} // namespace msg
