// SPDX-License-Identifier: Apache-2.0
#include "modulestate.h"

std::int32_t NumBoards = 0;
std::int32_t NumChannels = 0;
std::array<char, 256> ErrorTextBuffer{};
std::int32_t RecordingCount = 0;
std::array<CallRecord, kPortCallsSize> PortCalls{};

CallRecord *portCallsEntry(std::int32_t port)
{
    if (port < 1 || port > kPortCallsSize)
        return nullptr;
    return &PortCalls[static_cast<std::size_t>(port - 1)];
}

void resetModuleState()
{
    NumBoards = 0;
    NumChannels = 0;
    ErrorTextBuffer = {};
    RecordingCount = 0;
    PortCalls = {};
}
