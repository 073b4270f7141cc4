// SPDX-License-Identifier: Apache-2.0
#pragma once

// Dispatch ids of the Ambaro control: its operations, properties and events.
// Callers and the library share this one table.
namespace ambaro::dispid {

// Operations
inline constexpr int EnableDriver = 1;
inline constexpr int DisableDriver = 2;
inline constexpr int SetRecordFormat = 24;
inline constexpr int RecordFile = 36;
inline constexpr int StopRecordFile = 37;
inline constexpr int SetStartupParameter = 100;
inline constexpr int GetPortCount = 119;
inline constexpr int GetCardCount = 120;
inline constexpr int GetCallDirection = 146;
inline constexpr int SetCardSync = 153;
inline constexpr int SetAutoAlarm = 168;
inline constexpr int EnableInputBuffer = 179;
inline constexpr int DisableInputBuffer = 180;
inline constexpr int GetErrorMessage = 224;
inline constexpr int GetVersion = 252;
inline constexpr int CreateLogger = 253;
inline constexpr int DestroyLogger = 254;

// Properties
inline constexpr int ConfigPath = 7;
inline constexpr int StockSigPath = 8;
inline constexpr int BoardCount = 132;
inline constexpr int FirmwareVersion = 142;
inline constexpr int DriverVersion = 143;
inline constexpr int DriverEnabled = 155;

// Events
inline constexpr int OnDigitDetected = 909;
inline constexpr int OnR2Received = 923;
inline constexpr int OnCallerID = 924;
inline constexpr int OnRecordStart = 925;
inline constexpr int OnRecordStop = 926;
inline constexpr int OnLoggerEvent = 930;
inline constexpr int OnE1Alarm = 931;
inline constexpr int OnErrorDetected = 932;

} // namespace ambaro::dispid
