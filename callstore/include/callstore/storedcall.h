// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callrecord/callrecord.h"

#include <cstdint>
#include <optional>
#include <string>

namespace calls {

// A call as the store keeps it. Its id follows the seizure: the seizure in
// milliseconds since the epoch, times 1000, plus the rank of the call among
// those that began in the same millisecond. So newest first is highest id
// first, everywhere.
struct StoredCall
{
    std::int64_t id = 0;
    // Which logger heard the call, when one store gathers several.
    std::string site;
    // Times to the millisecond. The store keeps the conversation's length
    // (CallRecord::talkTime()), not the clear: `clear` reads back as the
    // answer plus that length, and `clearedBy` is not kept.
    CallRecord call;
    // The recording's SHA-256 in lowercase hex, once the recording is closed.
    std::string recordingSha256;
    // When retention removed the recording; the call stays.
    std::optional<Time> recordingRemoved;
    // A recording re-encoded in place: the hash of the recording as first
    // made, and when it was last replaced; empty for one never replaced.
    std::string recordingReplacedSha256;
    std::optional<Time> recordingReplaced;
};

// The `duration` column: the conversation in seconds, to the millisecond.
inline double durationSeconds(const CallRecord &call)
{
    // Whole milliseconds: the column keeps three decimals.
    const Time wholeMilliseconds = call.talkTime() / milliseconds(1);
    return static_cast<double>(wholeMilliseconds) / 1000.0;
}

} // namespace calls
