// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callstore/alarmrecords.h"

#include <string>

namespace e1calls {

// The trunks' alarm intervals as CSV: an open interval's end is empty and
// its duration runs to `now`; durations in seconds to the millisecond.
extern const char *const kAlarmsCsvHeader;
std::string alarmCsvLine(const calls::StoredAlarm &alarm, calls::Time now);

// The spans' quarters of an hour of error counts as CSV.
extern const char *const kErrorCountsCsvHeader;
std::string errorCountsCsvLine(const calls::StoredErrorCounts &counts);

} // namespace e1calls
