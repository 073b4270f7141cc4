// SPDX-License-Identifier: Apache-2.0
#include "alarmcsv.h"

#include "callrecord/utctime.h"
#include "callstore/csvrows.h"

#include <algorithm>

namespace e1calls {

// Formats alarm intervals and error counts as CSV lines without a line ending. The columns of each
// header must stay in the order its function writes them; only the site goes through csvField.
const char *const kAlarmsCsvHeader = "site,trunk,span,kind,start,end,duration";
const char *const kErrorCountsCsvHeader =
    "site,trunk,span,quarter,crc_errors,slips,errored_seconds,severely_errored_seconds,"
    "unavailable_seconds";

std::string alarmCsvLine(const calls::StoredAlarm &alarm, calls::Time now)
{
    const livestate::AlarmInterval &interval = alarm.interval;
    // An open interval ends at now, but never before its start: with a start of 10 and a now of 8
    // the end is 10 and the duration 0, not negative.
    const calls::Time end = interval.end.value_or(std::max(now, interval.start));
    // The end column looks at the interval's own end, not the one computed above, so an open alarm
    // stays recognisable by its empty field.
    return calls::csvField(alarm.site) + ',' + std::to_string(interval.trunk) + ',' +
           std::to_string(interval.span) + ',' + std::string(livestate::alarmName(interval.kind)) +
           ',' + calls::formatUtc(interval.start) + ',' +
           (interval.end ? calls::formatUtc(*interval.end) : std::string()) + ',' +
           calls::formatSeconds(end - interval.start);
}

std::string errorCountsCsvLine(const calls::StoredErrorCounts &stored)
{
    const livestate::ErrorCounts &c = stored.counts;
    return calls::csvField(stored.site) + ',' + std::to_string(c.trunk) + ',' +
           std::to_string(c.span) + ',' + calls::formatUtc(c.quarter) + ',' +
           std::to_string(c.crcErrors) + ',' + std::to_string(c.slips) + ',' +
           std::to_string(c.erroredSeconds) + ',' + std::to_string(c.severelyErroredSeconds) + ',' +
           std::to_string(c.unavailableSeconds);
}

} // namespace e1calls
