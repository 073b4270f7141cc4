// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archive/database.h"
#include "archive/holds.h"
#include "archive/recordingstore.h"
#include "callrecord/time.h"

#include <optional>
#include <string>
#include <vector>

namespace archive {

// How long the archive keeps a site's recordings and its calls, in days
// from their seizure; none: for ever. A call may outlive its recording,
// not the other way round.
struct SiteRetention
{
    std::optional<int> recordingsDays;
    std::optional<int> callsDays;
};

inline constexpr int kLongestRetentionDays = 36500;

// Sets the site's retention and audits it.
void setSiteRetention(pqxx::work &work, const std::string &site, const SiteRetention &retention,
                      const Actor &actor);
SiteRetention siteRetention(pqxx::work &work, const std::string &site);

// What a retention run removed, and what it could not.
struct RetentionRun
{
    std::int64_t recordings = 0;
    std::int64_t calls = 0;
    std::vector<std::string> failures;
};

// Removes, of every site with a retention, the recordings and then the
// calls older than it keeps, never one a hold keeps; each site's counts
// audited. A past month's partition of `calls` whose every call is past its
// site's retention, and none held, is dropped whole (its recordings first);
// the months ahead get their partitions (monthpartitions.h). A recording's
// file goes before its call says it has none, so that a run cut short
// leaves nothing the archive does not know of, and the next run finishes
// it.
RetentionRun applyRetention(Database &database, RecordingStore &recordings, calls::Time now,
                            const Actor &actor);

} // namespace archive
