// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstdint>

// The state of board control and call monitoring, kept beside the window for
// the life of the process; zero when the program starts.

// Boards and recording channels counted by the last successful start-up.
extern std::int32_t NumBoards;
extern std::int32_t NumChannels;

// The library's text for the last start-up's code; never cleared.
extern std::array<char, 256> ErrorTextBuffer;

// Ports recording now, as the control's record events tell it.
extern std::int32_t RecordingCount;

struct CallRecord
{
    double StartTime = 0; // date-time of the last line ready
    double EndTime = 0;   // date-time of the last line off
    double Duration = 0;  // EndTime - StartTime, in days
    std::int32_t CallCount = 0;
};

// One record for each port of six boards, ports 1 to 360.
inline constexpr int kPortCallsSize = 360;
extern std::array<CallRecord, kPortCallsSize> PortCalls;

// The record of a port, or none for a port outside 1 to 360.
CallRecord *portCallsEntry(std::int32_t port);

// Puts every value above back to zero, as when the program starts, for tests
// that open the window more than once in a process.
void resetModuleState();
