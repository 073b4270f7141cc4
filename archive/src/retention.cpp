// SPDX-License-Identifier: Apache-2.0
#include "archive/retention.h"

#include "archive/audit.h"
#include "archive/monthpartitions.h"
#include "callrecord/utctime.h"
#include "fields.h"

#include <map>
#include <system_error>

namespace archive {

namespace {

// Calls handled in one transaction.
constexpr int kSlice = 500;

// A missing limit means that nothing is removed for its age; the audit says so in a word.
std::string optionalDays(const std::optional<int> &days)
{
    return days ? std::to_string(*days) : std::string("forever");
}

// A site's limits in days as a run read them; without callsDays the calls themselves stay, and
// only their recordings go.
struct SiteRule
{
    std::string site;
    std::optional<int> recordingsDays;
    std::optional<int> callsDays;
};

// Removes a slice of what the condition chooses of the site's calls: their
// recordings, and the calls too when `calls`. How many of each went.
std::pair<std::int64_t, std::int64_t> removeSlice(Database &database, RecordingStore &recordings,
                                                  const std::string &site,
                                                  const std::string &before,
                                                  const std::string &removedAt, bool calls,
                                                  std::vector<std::string> &failures)
{
    return database.transact([&](pqxx::work &work) {
        // `start` is compared as text with a time from formatUtc. Without `calls`, only calls that
        // still have a recording are chosen, and the UPDATE below takes them out of that choice,
        // so repeated slices move forward. FOR UPDATE keeps others from changing the chosen rows
        // until the transaction ends.
        const std::string chosen =
            std::string("SELECT archive_id, recording_received IS NOT NULL FROM calls WHERE "
                        "site = $1 AND start < $2 AND ") +
            (calls ? "" : "recording_received IS NOT NULL AND ") + "NOT " + kHeld +
            " ORDER BY start LIMIT $3 FOR UPDATE";
        std::pair<std::int64_t, std::int64_t> removed{0, 0};
        for (const auto &row : work.exec_params(chosen, site, before, kSlice)) {
            const auto id = row[0].as<std::int64_t>();
            try {
                if (row[1].as<bool>()) {
                    recordings.remove(id);
                    ++removed.first;
                }
            } catch (const std::system_error &error) {
                failures.push_back(error.what());
                // The call's row stays as it was, still saying that it has a recording, so a later
                // run finds it again. The rest of the slice goes on.
                continue;
            }
            if (calls) {
                work.exec_params("DELETE FROM calls WHERE archive_id = $1", id);
                ++removed.second;
            } else {
                // coalesce keeps the earlier time if a recording of this call was removed before.
                work.exec_params("UPDATE calls SET recording_received = NULL, recording_removed = "
                                 "coalesce(recording_removed, $2) WHERE archive_id = $1",
                                 id, removedAt);
            }
        }
        return removed;
    });
}

// What a run removed of a site: its recordings, its calls.
using SiteCounts = std::map<std::string, std::pair<std::int64_t, std::int64_t>>;

// Whether the month's partition holds a call that its site keeps still, or
// one a hold keeps: each site and each hold is looked for through the
// partition's indexes.
bool keepsACall(pqxx::work &work, const MonthPartition &partition, calls::Time now)
{
    const std::string table = work.quote_name(partition.name);
    // A site without calls_days keeps every call, so one call of such a site keeps the whole
    // partition. to_char writes the limit in the text form of `start`, so that comparing the texts
    // compares the times. A call exactly at the limit is kept, as in removeSlice, which takes only
    // those before it. The partition goes by the name calls here so that kHeld can be used as it
    // is there.
    return work
        .exec_params1("SELECT EXISTS (SELECT 1 FROM sites WHERE EXISTS (SELECT 1 FROM " + table +
                          " calls WHERE calls.site = sites.name AND (sites.calls_days IS NULL "
                          "OR calls.start >= to_char(($1::timestamptz - make_interval(days => "
                          "sites.calls_days)) AT TIME ZONE 'UTC', "
                          "'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"')))) "
                          "OR EXISTS (SELECT 1 FROM holds WHERE holds.released_at IS NULL AND "
                          "EXISTS (SELECT 1 FROM " +
                          table +
                          " calls WHERE (calls.ani = holds.number OR calls.dnis = "
                          "holds.number) AND " +
                          kHeld + "))",
                      calls::formatUtc(now))[0]
        .as<bool>();
}

// Drops, oldest first, each past month's partition of which every call is
// older than its site keeps calls and none is held, after the recordings
// of its calls; what went is counted by site. The partition is locked
// against writes while it is looked at.
void dropExpiredMonths(Database &database, RecordingStore &recordings, calls::Time now,
                       SiteCounts &gone, std::vector<std::string> &failures)
{
    const std::string present = calls::formatUtc(now);
    // The list is read in a transaction of its own, and each partition is then handled in another,
    // so a month that fails does not undo the months dropped before it.
    const auto partitions =
        database.transact([](pqxx::work &work) { return monthPartitions(work); });
    for (const MonthPartition &partition : partitions) {
        // This relies on the partitions coming oldest first: once one ends after the present, the
        // later ones do too.
        if (partition.to > present)
            break;
        try {
            database.transact([&](pqxx::work &work) {
                const std::string table = work.quote_name(partition.name);
                // Readers may go on, but no call can be added or changed between the check and the
                // drop.
                work.exec("LOCK TABLE " + table + " IN SHARE MODE");
                if (keepsACall(work, partition, now))
                    return;
                // One recording that cannot be removed throws out of the transaction and the
                // partition stays with all its rows, unlike in removeSlice, where only that call
                // is passed over.
                for (const auto &row : work.exec("SELECT archive_id FROM " + table +
                                                 " WHERE recording_received IS NOT NULL"))
                    recordings.remove(row[0].as<std::int64_t>());
                // Counted before the drop, while the rows are still there;
                // count(recording_received) leaves out the calls where it is null.
                for (const auto &row :
                     work.exec("SELECT site, count(recording_received), count(*) FROM " + table +
                               " GROUP BY site")) {
                    auto &counts = gone[row[0].as<std::string>()];
                    counts.first += row[1].as<std::int64_t>();
                    counts.second += row[2].as<std::int64_t>();
                }
                work.exec("DROP TABLE " + table);
            });
        } catch (const std::system_error &error) {
            failures.push_back(error.what());
        } catch (const pqxx::sql_error &error) {
            failures.push_back(partition.name + " could not be dropped: " + error.what());
        }
    }
}

} // namespace

// Checks everything before it writes. The new limits and their audit entry are in the caller's
// transaction, so they are committed together or not at all. A missing limit is stored as NULL and
// clears an earlier one.
void setSiteRetention(pqxx::work &work, const std::string &site, const SiteRetention &retention,
                      const Actor &actor)
{
    for (const auto &days : {retention.recordingsDays, retention.callsDays})
        if (days && (*days < 1 || *days > kLongestRetentionDays))
            throw OrderRefused("a retention is 1 to " + std::to_string(kLongestRetentionDays) +
                               " days");
    // Recordings 90 with calls 365 passes, and so does recordings 90 with no limit on calls.
    // Recordings 90 with calls 30 is refused, as is calls 30 alone, since the recordings would
    // then have no limit. applyRetention relies on this when it chooses its sites.
    if (retention.callsDays &&
        (!retention.recordingsDays || *retention.recordingsDays > *retention.callsDays))
        throw OrderRefused("a recording is kept no longer than its call: --recordings is at "
                           "most --calls");
    // An unknown site shows as no row updated; the throw comes before the audit entry is written.
    if (work.exec_params("UPDATE sites SET recordings_days = $2, calls_days = $3 WHERE name = $1",
                         site, retention.recordingsDays, retention.callsDays)
            .affected_rows() == 0)
        throw OrderRefused("there is no site " + site);
    writeAudit(work, {actor.name,
                      {},
                      AuditAction::RetentionSet,
                      std::nullopt,
                      auditDetail({{"site", site},
                                   {"recordings", optionalDays(retention.recordingsDays)},
                                   {"calls", optionalDays(retention.callsDays)}}),
                      actor.address});
}

// A NULL column comes back as a missing limit; an unknown site throws, so it cannot be taken for
// one that keeps everything.
SiteRetention siteRetention(pqxx::work &work, const std::string &site)
{
    const auto rows =
        work.exec_params("SELECT recordings_days, calls_days FROM sites WHERE name = $1", site);
    if (rows.empty())
        throw OrderRefused("there is no site " + site);
    return {optionalField<int>(rows[0][0]), optionalField<int>(rows[0][1])};
}

// First makes the month partitions, then drops whole expired months, then removes what is left
// site by site in slices, and last writes the audit. Dropping first spares deleting those months'
// calls row by row. The steps have transactions of their own, so a run cut short keeps what it has
// done and the next goes on from there. Recordings that cannot be removed are gathered in the
// run's failures instead of ending it.
RetentionRun applyRetention(Database &database, RecordingStore &recordings, calls::Time now,
                            const Actor &actor)
{
    database.transact([now](pqxx::work &work) { makeMonthPartitions(work, now); });
    RetentionRun run;
    SiteCounts gone;
    dropExpiredMonths(database, recordings, now, gone, run.failures);
    // A limit on calls needs one on recordings (setSiteRetention), so looking at recordings_days
    // alone finds the sites with either.
    const auto rules = database.transact([](pqxx::work &work) {
        std::vector<SiteRule> found;
        for (const auto &row : work.exec("SELECT name, recordings_days, calls_days FROM sites "
                                         "WHERE recordings_days IS NOT NULL ORDER BY name"))
            found.push_back(
                {row[0].as<std::string>(), optionalField<int>(row[1]), optionalField<int>(row[2])});
        return found;
    });
    for (const SiteRule &rule : rules) {
        // Adds to what the dropped months already counted for the site, or starts from zero.
        auto &[recordingsGone, callsGone] = gone[rule.site];
        // The days are widened before the multiplication: 25,000 days are 2,160,000,000 seconds,
        // more than a 32-bit int holds.
        const auto before = [&](int days) {
            return calls::formatUtc(now - calls::seconds(std::int64_t{days} * 86400));
        };
        // Recordings first, then whole calls. With recordings 90 and calls 365, a call 100 days
        // old loses its recording and stays listed, while one 400 days old loses its recording in
        // the first pass and its row in the second.
        for (const bool whole : {false, true}) {
            const std::optional<int> days = whole ? rule.callsDays : rule.recordingsDays;
            if (!days)
                continue;
            // Counted anew for each pass, so that failures of an earlier pass or site do not stop
            // this one after its first slice.
            const std::size_t failed = run.failures.size();
            // Each slice is committed by itself, which keeps the row locks short. With 1,200 calls
            // to remove, the slices take 500, 500 and 200, and a fourth finds none and ends the
            // loop.
            for (;;) {
                const auto [files, rows] =
                    removeSlice(database, recordings, rule.site, before(*days),
                                calls::formatUtc(now), whole, run.failures);
                recordingsGone += files;
                callsGone += rows;
                // A slice that removed nothing but failed would fail again.
                if ((files == 0 && rows == 0) || run.failures.size() > failed)
                    break;
            }
        }
    }
    // The audit gets one entry for each site that lost something, with dropped months and slices
    // added together; a site that lost nothing gets none.
    for (const auto &[site, counts] : gone) {
        const auto [recordingsGone, callsGone] = counts;
        run.recordings += recordingsGone;
        run.calls += callsGone;
        if (recordingsGone == 0 && callsGone == 0)
            continue;
        // The names are captured as copies because a C++17 lambda cannot capture structured
        // bindings directly.
        database.transact([&, site = site, recordingsGone = recordingsGone,
                           callsGone = callsGone](pqxx::work &work) {
            writeAudit(work, {actor.name,
                              {},
                              AuditAction::Retention,
                              std::nullopt,
                              auditDetail({{"site", site},
                                           {"recordings", std::to_string(recordingsGone)},
                                           {"calls", std::to_string(callsGone)}}),
                              actor.address});
        });
    }
    return run;
}

} // namespace archive
