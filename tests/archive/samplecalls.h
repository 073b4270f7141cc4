// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callrecord/utctime.h"
#include "callstore/storedcall.h"

#include <cstdint>
#include <string>

// A call of a site as it sends it: seized at `start` (UTC text), its id
// following the seizure as a store's does, answered five seconds later and
// talking for 12.345 s when `answered`.
inline calls::StoredCall sampleCall(const std::string &start, const std::string &ani,
                                    const std::string &dnis, bool answered = true,
                                    calls::Direction direction = calls::Direction::Incoming)
{
    calls::StoredCall stored;
    calls::CallRecord &call = stored.call;
    call.seizure = *calls::parseUtc(start);
    stored.id = call.seizure / calls::milliseconds(1) * 1000;
    call.board = 1;
    call.port = 3;
    call.channel = 7;
    call.direction = direction;
    call.callingNumber = ani;
    call.dialledNumber = dnis;
    call.category = 1;
    call.bSignal = answered ? 1 : 3;
    if (answered) {
        call.answer = call.seizure + calls::seconds(5);
        call.clear = *call.answer + calls::milliseconds(12'345);
        call.end = *call.clear + calls::seconds(1);
    } else {
        call.end = call.seizure + calls::seconds(20);
    }
    call.recording = "20261214T093105-ch07-incoming.wav";
    return stored;
}
