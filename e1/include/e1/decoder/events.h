// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/types.h"

#include <string>

namespace e1 {

// The vocabulary of the board library's events, so that a board can replay
// them on its ports.
enum class EventKind {
    LineSignal,   // value: the ABCD nibble received (OnR2Received)
    Digit,        // value: the MF signal as '1'–'9', '0', 'B'–'F' (OnDigitDetected)
    CallerId,     // text: the calling number, "restricted" after I-12 (OnCallerID)
    LoggerStatus, // value: a logger status below (OnLoggerEvent)
    Alarm,        // value: an alarm code below, on: ON or OFF (OnE1Alarm)
    Error,        // value: an error code below, text: what happened (OnErrorDetected)
};

namespace status {
// 1–7: the meaning of the call's B signal (GroupB's values).
inline constexpr int ClearBack = 20;
inline constexpr int ReAnswer = 21;
inline constexpr int Answer = 22;
inline constexpr int AnsweredCallEnded = 23;
// The called side refused a collect call by answering twice; the boards
// have no status for it, so the capture boards do not raise it.
inline constexpr int CollectCallRefused = 24;
} // namespace status

namespace alarm {
inline constexpr int Slip = 1;
inline constexpr int RemoteAlarm = 2;
inline constexpr int AlarmIndication = 4;
inline constexpr int Timeslot16AlarmIndication = 8;
inline constexpr int LossOfSignal = 16;
inline constexpr int Multiframe = 64;
inline constexpr int FrameAlignment = 128;
// Not an alarm of its own: the CRC-4 errored blocks (submultiframes) of an
// aligned line, counted over a second at least, told ON with the count
// (which the boards' OnE1Alarm carries as its data).
inline constexpr int Crc4Errors = 256;
} // namespace alarm

namespace error {
inline constexpr int UsbDataLost = 101;
inline constexpr int DamagedCapture = 102;
inline constexpr int RegisterTimeout = 103;
inline constexpr int InvalidLineSignal = 104;
// A followed capture was truncated, replaced or deleted.
inline constexpr int CaptureFileChanged = 107;
} // namespace error

struct Event
{
    EventKind kind = EventKind::Error;
    // When the signal began (for line signals and digits, before the time it
    // took to recognise them).
    CaptureTime time = 0;
    // 1–30; 0 for what concerns a whole direction or the file.
    int channel = 0;
    // The direction that carried it. Caller ids and statuses carry the side
    // whose signal caused them.
    Side side = Side::Network;
    int value = 0;
    bool on = false;
    std::string text;
    // Of Crc4Errors: how many blocks.
    int count = 0;
};

} // namespace e1
