// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callstore/alarmrecords.h"
#include "livehub.h"

#include <pqxx/pqxx>

#include <optional>
#include <string>
#include <vector>

namespace archive {

// The sites' live state and alarms in the database (schema version 8).

// Each transaction that keeps a site's live state or contact tells this
// channel the site's name (NOTIFY, at its commit): every server of the
// archive's listens, and reads the site back (livelistener.h).
inline constexpr const char *kLiveChannel = "e1archive_live";

// A site's feed, with `snapshot` all of its trunks, replacing what was, or
// the updates merged into what is kept; its outbox; heard now. The site's
// row is held until the commit, so that feeds of one site at two servers
// at once are merged one after the other, and each last contact is later
// than the one before. The site as it is kept now.
LiveHub::Site keepLive(pqxx::work &work, const std::string &site, bool snapshot,
                       const std::vector<nlohmann::json> &trunks, std::int64_t callsWaiting,
                       std::int64_t recordingsWaiting);
// The site was heard otherwise (its alarms).
void keepContact(pqxx::work &work, const std::string &site);
// Every site's name.
std::vector<std::string> siteNames(pqxx::work &work);
// Every site, or the one named, with its last contact and trunks, as one
// statement reads them.
std::vector<LiveHub::Site> loadLive(pqxx::work &work,
                                    const std::optional<std::string> &site = std::nullopt);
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
