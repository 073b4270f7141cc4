// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callstore/alarmrecords.h"
#include "livehub.h"

#include <pqxx/pqxx>

#include <string>
#include <vector>

namespace archive {

// The sites' live state and alarms in the database (schema version 8).

// A site's feed: when it was heard, its outbox, and its trunks whole.
void keepLive(pqxx::work &work, const std::string &site, const std::vector<nlohmann::json> &trunks,
              std::int64_t callsWaiting, std::int64_t recordingsWaiting);
void keepContact(pqxx::work &work, const std::string &site);
// Every site's name.
std::vector<std::string> siteNames(pqxx::work &work);
// Every site, with its last contact and trunks, for the hub at start.
std::vector<LiveHub::Site> loadLive(pqxx::work &work);
// A site's alarms and quarters of counts, each kept once by its id: sent
// again, it takes its new values.
void storeAlarms(pqxx::work &work, const std::string &site,
                 const std::vector<calls::StoredAlarm> &alarms,
                 const std::vector<calls::StoredErrorCounts> &counts);
// The newest alarms of a site (and a trunk), and its quarters of counts,
// as JSON: each interval with its duration in seconds, to now while open.
nlohmann::json alarmsOf(pqxx::work &work, const std::string &site, std::optional<int> trunk,
                        int limit);

} // namespace archive
