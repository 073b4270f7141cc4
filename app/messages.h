#pragma once

#include <cstdint>
#include <string>

// The program's own texts, as the Windows-1252 bytes the panes and logs
// carry. Converted once, at start-up, from this file's UTF-8.
namespace msg {

// An error message followed by the code in signed decimal.
std::string withCode(const std::string &message, std::int32_t code);

// Window creation
extern const std::string DllVersion;
extern const std::string DllVersionFailed;
extern const std::string OcxVersion;
extern const std::string OcxVersionFailed;

// Logs
extern const std::string LogSaved;

// Start-up and shutdown
extern const std::string StartingBoard;
extern const std::string StartFailed;
extern const std::string BoardStarted;
extern const std::string DriverVersion;
extern const std::string FirmwareVersion;
extern const std::string CardSyncConfigured;
extern const std::string AutoAlarmConfigured;
extern const std::string StopFailed;
extern const std::string Stopped;

// Arming and disarming
extern const std::string CreateLoggerFailed;
extern const std::string LoggerCreated;
extern const std::string SetRecordFormatFailed;
extern const std::string EnableSamplesFailed;
extern const std::string DestroyLoggerFailed;
extern const std::string LoggerDestroyed;

// Logger events
extern const std::string LineReady;
extern const std::string Incoming;
extern const std::string Outgoing;
extern const std::string StatusCallerId;
extern const std::string StatusE1Number;
extern const std::string LoggerEventPrefix;
extern const std::string PaneCallerId;
extern const std::string PaneE1Number;
extern const std::string LineOff;

// Recording
extern const std::string EnableInputBufferFailed;
extern const std::string RecordFileFailed;
extern const std::string RecordingStarted;
extern const std::string StopRecordFileFailed;
extern const std::string RecordingFinished;
extern const std::string Recording;
extern const std::string RecordingStopped;
extern const std::string DisableInputBufferFailed;
extern const std::string InputBufferDisabled;

// Signalling and alarms
extern const std::string R2FirstSpan;
extern const std::string R2SecondSpan;
extern const std::string MfFirstSpan;
extern const std::string MfSecondSpan;
extern const std::string CallerId;
extern const std::string AlarmBoard;
extern const std::string ErrorDetected;

} // namespace msg
