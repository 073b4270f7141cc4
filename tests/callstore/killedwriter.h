// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callrecord/callrecord.h"

#include <cstdint>
#include <string>

namespace calls::test {

// The calls the killed writer adds, one per sequence number: every field
// follows from the number, so that a row read back can be checked whole.
inline CallRecord killedWriterCall(std::int64_t sequence)
{
    CallRecord call;
    call.board = 1 + static_cast<int>(sequence % 4);
    call.channel = 1 + static_cast<int>(sequence % 30);
    call.port = call.channel + 30 * (call.board - 1);
    call.direction = sequence % 2 ? Direction::Outgoing : Direction::Incoming;
    // One call a millisecond from 2026-12-14T00:00:00Z.
    call.seizure = seconds(1'796'601'600) + milliseconds(sequence);
    call.answer = call.seizure + seconds(4);
    call.clear = *call.answer + milliseconds(sequence % 100'000);
    call.end = *call.clear + seconds(1);
    call.callingNumber = "11" + std::to_string(900'000'000 + sequence);
    call.dialledNumber = std::to_string(2000 + sequence % 1000);
    call.category = 1;
    call.bSignal = 1;
    call.recording = "00/call-" + std::to_string(sequence) + ".wav";
    return call;
}

} // namespace calls::test
