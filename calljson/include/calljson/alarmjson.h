// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callstore/alarmrecords.h"

#include <nlohmann/json.hpp>

#include <string_view>
#include <vector>

namespace calls {

// A site's alarm intervals and quarters of error counts as JSON, what it
// sends to the archive (POST /api/sites/alarms) beside its calls:
//   {"alarms": [{"id", "trunk", "span", "kind", "start", "end"}, …],
//    "error_counts": [{"id", "trunk", "span", "quarter", "crc_errors", "slips",
//                      "errored_seconds", "severely_errored_seconds",
//                      "unavailable_seconds"}, …]}
// Times are UTC text; an open interval's end is null.
nlohmann::json alarmsJson(const std::vector<StoredAlarm> &alarms,
                          const std::vector<StoredErrorCounts> &counts);

struct SentAlarms
{
    std::vector<StoredAlarm> alarms;
    std::vector<StoredErrorCounts> counts;
};
// Read with the shared reader's rules; at most 1000 of each. A
// CallJsonError names the member at fault.
SentAlarms readSentAlarms(std::string_view body);

} // namespace calls
