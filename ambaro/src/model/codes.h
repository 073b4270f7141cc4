// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/decoder/events.h"

#include <cstdint>
#include <string>

namespace ambaro {

// Return codes of the control's operations and the DLL functions. 0 is
// success; the errors are negative.
namespace code {
inline constexpr std::int16_t Ok = 0;
inline constexpr std::int16_t DriverNotEnabled = -1;
inline constexpr std::int16_t DriverAlreadyEnabled = -2;
inline constexpr std::int16_t NoBoards = -3;
inline constexpr std::int16_t UnknownPort = -4;
inline constexpr std::int16_t UnknownCard = -5;
inline constexpr std::int16_t InvalidParameter = -6;
inline constexpr std::int16_t LoggerExists = -7;
inline constexpr std::int16_t NoLogger = -8;
inline constexpr std::int16_t AlreadyRecording = -9;
inline constexpr std::int16_t NotRecording = -10;
inline constexpr std::int16_t FileNotCreated = -11;
inline constexpr std::int16_t InvalidConfiguration = -12;
inline constexpr std::int16_t NoCall = -13;
inline constexpr std::int16_t NoControl = -14;
inline constexpr std::int16_t CaptureUnusable = -15;
} // namespace code

// Codes of the library errors that boards report through OnErrorDetected.
// The capture decoder's codes are the source, so that a capture board
// reports what it decodes unchanged.
namespace boarderror {
inline constexpr std::int16_t InputOverrun = e1::error::UsbDataLost;
inline constexpr std::int16_t SignalProcessor = e1::error::DamagedCapture;
inline constexpr std::int16_t RegisterTimeout = e1::error::RegisterTimeout;
inline constexpr std::int16_t LineSignalling = e1::error::InvalidLineSignal;
// The boards' own troubles, which the generated traffic draws from.
inline constexpr std::int16_t First = InputOverrun;
inline constexpr std::int16_t Last = LineSignalling;
// The library stopped a recording, or finished it, without writing all of
// it (a full disk, a removed folder).
inline constexpr std::int16_t RecordingNotWritten = 105;
// A capture board's recording ended without any sound of its call (the
// call was over where the program asked for it, or it was stopped before
// the call's first sound): it stops with WriteFailed and leaves no file.
inline constexpr std::int16_t CallNotHeard = 106;
// A capture board's followed capture was truncated, replaced or deleted.
inline constexpr std::int16_t CaptureFileChanged = e1::error::CaptureFileChanged;
} // namespace boarderror

// Why a recording stopped: the StopStatus of OnRecordStop.
namespace stopstatus {
inline constexpr std::int16_t Requested = 0;
inline constexpr std::int16_t LoggerDestroyed = 1;
inline constexpr std::int16_t DriverDisabled = 2;
inline constexpr std::int16_t WriteFailed = 3;
} // namespace stopstatus

// The library's text for a code, in UTF-8; every code has one.
std::string errorText(int code);

} // namespace ambaro
