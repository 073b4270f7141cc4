// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callstore/alarmrecords.h"
#include "sqlite.h"

#include <string_view>
#include <vector>

namespace calls::detail {

// The store's alarm intervals and error counts (schema version 9): kept
// once per site, trunk, span and kind or quarter, read newest first, and
// the outbox of both.
void keepAlarm(sql::Database &db, std::string_view site, const livestate::AlarmInterval &interval);
void keepErrorCounts(sql::Database &db, std::string_view site,
                     const livestate::ErrorCounts &counts);
std::int64_t closeOpenAlarms(sql::Database &db, std::string_view site, int trunk, Time at);
std::vector<StoredAlarm> alarms(sql::Database &db, const AlarmQuery &query);
std::vector<StoredErrorCounts> errorCounts(sql::Database &db, const AlarmQuery &query);
std::vector<StoredAlarm> unsentAlarms(sql::Database &db, std::size_t limit);
std::vector<StoredErrorCounts> unsentErrorCounts(sql::Database &db, std::size_t limit);
std::int64_t markAlarmsSent(sql::Database &db, const std::vector<StoredAlarm> &sent, Time when);
std::int64_t markErrorCountsSent(sql::Database &db, const std::vector<StoredErrorCounts> &sent,
                                 Time when);

} // namespace calls::detail
