// SPDX-License-Identifier: Apache-2.0
#include "liverows.h"

#include "callrecord/utctime.h"
#include "livestate/statusjson.h"

namespace archive {

using nlohmann::json;

namespace {

// keepLive() and loadLive() both convert through here from whole microseconds, so one stored
// contact gives equal time points and LiveHub::take() can recognise a state it already has.
LiveHub::Clock::time_point fromMicroseconds(std::int64_t microseconds)
{
    return LiveHub::Clock::time_point(std::chrono::duration_cast<LiveHub::Clock::duration>(
        std::chrono::microseconds(microseconds)));
}

// The site heard now, its outbox taken when given: when, in microseconds
// since 1970. Taken after the row's lock and never before the last, so
// that it orders the site's states whatever the clock did.
std::int64_t keepContactAt(pqxx::work &work, const std::string &site,
                           std::optional<std::int64_t> callsWaiting,
                           std::optional<std::int64_t> recordingsWaiting)
{
    // The upsert locks the site's row until the transaction ends. clock_timestamp() is read as the
    // statement runs, whereas now() would stay at the transaction's start, before any wait for the
    // lock. If the stored contact is 12:00:05.000000 and the clock says 12:00:03, the new one is
    // 12:00:05.000001. A null count keeps the stored value, or becomes 0 in a new row.
    const pqxx::row row = work.exec_params1(
        R"(INSERT INTO site_contact (site, last_contact, calls_waiting, recordings_waiting)
VALUES ($1, clock_timestamp(), coalesce($2::bigint, 0), coalesce($3::bigint, 0))
ON CONFLICT (site) DO UPDATE SET
    last_contact = greatest(clock_timestamp(), site_contact.last_contact + interval '1 microsecond'),
    calls_waiting = coalesce($2::bigint, site_contact.calls_waiting),
    recordings_waiting = coalesce($3::bigint, site_contact.recordings_waiting)
RETURNING (extract(epoch FROM last_contact) * 1000000)::bigint)",
        site, callsWaiting, recordingsWaiting);
    // PostgreSQL delivers this only if the transaction commits, so a listener that reads the site
    // back finds the new rows, and a rollback announces nothing.
    work.exec_params("SELECT pg_notify($1, $2)", std::string(kLiveChannel), site);
    return row[0].as<std::int64_t>();
}

} // namespace

LiveHub::Site keepLive(pqxx::work &work, const std::string &name, bool snapshot,
                       const std::vector<json> &trunks, std::int64_t callsWaiting,
                       std::int64_t recordingsWaiting)
{
    // The contact comes first because its row lock guards the read, merge and rewrite below. Were
    // the trunks read before it, two feeds could merge into the same old state and the later write
    // would undo the earlier one.
    LiveHub::Site site{name,
                       fromMicroseconds(keepContactAt(work, name, callsWaiting, recordingsWaiting)),
                       callsWaiting,
                       recordingsWaiting,
                       {}};
    // For a snapshot the stored trunks are not loaded, so a trunk it leaves out is gone after the
    // DELETE below.
    if (!snapshot)
        for (const auto &row :
             work.exec_params("SELECT trunk, state::text FROM live_trunks WHERE site = $1", name))
            site.trunks[row[0].as<int>()] = json::parse(row[1].as<std::string>());
    for (const json &update : trunks) {
        // operator[] creates a null entry for a trunk not seen yet, which is how a first state is
        // told from an update to merge. An update without "trunk" throws here, before any row of
        // live_trunks is touched.
        json &whole = site.trunks[update.at("trunk").get<int>()];
        if (whole.is_null())
            whole = update;
        else
            livestate::mergeTrunkJson(whole, update);
    }
    // The trunks are rewritten whole from the merged map. Other transactions go on seeing the old
    // rows until the commit.
    work.exec_params("DELETE FROM live_trunks WHERE site = $1", name);
    for (const auto &[number, trunk] : site.trunks)
        work.exec_params("INSERT INTO live_trunks (site, trunk, state) VALUES ($1, $2, $3)", name,
                         number, trunk.dump());
    return site;
}

// With both counts absent the stored outbox stays as it was; only the contact time moves, and the
// channel is still told.
void keepContact(pqxx::work &work, const std::string &site)
{
    keepContactAt(work, site, std::nullopt, std::nullopt);
}

std::vector<std::string> siteNames(pqxx::work &work)
{
    std::vector<std::string> names;
    for (const auto &row : work.exec("SELECT name FROM sites"))
        names.push_back(row[0].as<std::string>());
    return names;
}

// Without a name, $1 is NULL and the WHERE clause accepts every site; an unknown name gives an
// empty list. A single statement sees one snapshot of the database, so a site's contact time and
// its trunks belong together even while a feed is being stored.
std::vector<LiveHub::Site> loadLive(pqxx::work &work, const std::optional<std::string> &name)
{
    std::vector<LiveHub::Site> loaded;
    for (const auto &row : work.exec_params(
             R"(SELECT s.name, (extract(epoch FROM c.last_contact) * 1000000)::bigint,
    coalesce(c.calls_waiting, 0), coalesce(c.recordings_waiting, 0),
    (SELECT json_agg(t.state)::text FROM live_trunks t WHERE t.site = s.name)
FROM sites s LEFT JOIN site_contact c ON c.site = s.name WHERE $1::text IS NULL OR s.name = $1)",
             name)) {
        LiveHub::Site &site = loaded.emplace_back();
        site.name = row[0].as<std::string>();
        // The LEFT JOIN keeps sites that have no contact row. Their lastContact stays empty, which
        // the hub treats as silent.
        if (!row[1].is_null())
            site.lastContact = fromMicroseconds(row[1].as<std::int64_t>());
        site.callsWaiting = row[2].as<std::int64_t>();
        site.recordingsWaiting = row[3].as<std::int64_t>();
        // json_agg over no rows gives NULL, not an empty array, so a site without trunks must skip
        // the parse.
        if (!row[4].is_null())
            for (json &trunk : json::parse(row[4].as<std::string>())) {
                const int number = trunk.at("trunk").get<int>();
                site.trunks[number] = std::move(trunk);
            }
    }
    return loaded;
}

void storeAlarms(pqxx::work &work, const std::string &site,
                 const std::vector<calls::StoredAlarm> &alarms,
                 const std::vector<calls::StoredErrorCounts> &counts)
{
    for (const calls::StoredAlarm &alarm : alarms) {
        const livestate::AlarmInterval &interval = alarm.interval;
        // An alarm still open is stored with a NULL end. When it is sent again with its end, the
        // conflict on (site, id) updates the same row and so closes it.
        const std::optional<std::string> end =
            interval.end ? std::optional(calls::formatUtc(*interval.end)) : std::nullopt;
        work.exec_params(
            R"(INSERT INTO alarms (site, id, trunk, span, kind, start, "end")
VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (site, id) DO UPDATE SET trunk = excluded.trunk,
    span = excluded.span, kind = excluded.kind, start = excluded.start, "end" = excluded."end")",
            site, alarm.id, interval.trunk, interval.span,
            std::string(livestate::alarmName(interval.kind)), calls::formatUtc(interval.start),
            end);
    }
    // A quarter sent again replaces its counts and does not add to them: 3 slips, then 5 under the
    // same id, leaves 5.
    for (const calls::StoredErrorCounts &stored : counts) {
        const livestate::ErrorCounts &c = stored.counts;
        work.exec_params(
            R"(INSERT INTO error_counts (site, id, trunk, span, quarter, crc_errors, slips,
    errored_seconds, severely_errored_seconds, unavailable_seconds)
VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) ON CONFLICT (site, id) DO UPDATE SET
    trunk = excluded.trunk, span = excluded.span, quarter = excluded.quarter,
    crc_errors = excluded.crc_errors, slips = excluded.slips,
    errored_seconds = excluded.errored_seconds,
    severely_errored_seconds = excluded.severely_errored_seconds,
    unavailable_seconds = excluded.unavailable_seconds)",
            site, stored.id, c.trunk, c.span, calls::formatUtc(c.quarter), c.crcErrors, c.slips,
            c.erroredSeconds, c.severelyErroredSeconds, c.unavailableSeconds);
    }
}

json alarmsOf(pqxx::work &work, const std::string &site, std::optional<int> trunk, int limit)
{
    // Taken once, so every open alarm in the answer is measured to the same instant, and written
    // as text so that it passes through the same parseUtc() as a stored end.
    const std::string now =
        calls::formatUtc(std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count());
    json alarms = json::array();
    // A missing trunk binds NULL and matches every trunk. The limit applies to alarms and to
    // counts separately, so the answer can hold up to twice `limit` entries. The id settles the
    // order of alarms with the same start.
    for (const auto &row : work.exec_params(
             R"(SELECT trunk, span, kind, start, "end" FROM alarms
WHERE site = $1 AND ($2::integer IS NULL OR trunk = $2) ORDER BY start DESC, id DESC LIMIT $3)",
             site, trunk, limit)) {
        const std::string start = row[3].as<std::string>();
        const std::optional<std::string> end =
            row[4].is_null() ? std::nullopt : std::optional(row[4].as<std::string>());
        const auto from = calls::parseUtc(start);
        const auto to = calls::parseUtc(end.value_or(now));
        // An open alarm has a null "end" while its "seconds" run to now: started at 10:00:00 and
        // asked for at 10:01:30, it shows 90. If either time cannot be parsed, "seconds" is 0.
        alarms.push_back({{"trunk", row[0].as<int>()},
                          {"span", row[1].as<int>()},
                          {"kind", row[2].as<std::string>()},
                          {"start", start},
                          {"end", end ? json(*end) : json()},
                          {"seconds", from && to ? calls::inSeconds(*to - *from) : 0.0}});
    }
    json counts = json::array();
    for (const auto &row : work.exec_params(
             R"(SELECT trunk, span, quarter, crc_errors, slips, errored_seconds,
    severely_errored_seconds, unavailable_seconds FROM error_counts
WHERE site = $1 AND ($2::integer IS NULL OR trunk = $2) ORDER BY quarter DESC, trunk, span
LIMIT $3)",
             site, trunk, limit))
        counts.push_back({{"trunk", row[0].as<int>()},
                          {"span", row[1].as<int>()},
                          {"quarter", row[2].as<std::string>()},
                          {"crc_errors", row[3].as<std::int64_t>()},
                          {"slips", row[4].as<std::int64_t>()},
                          {"errored_seconds", row[5].as<int>()},
                          {"severely_errored_seconds", row[6].as<int>()},
                          {"unavailable_seconds", row[7].as<int>()}});
    return {{"site", site}, {"alarms", alarms}, {"error_counts", counts}};
}

} // namespace archive
