// SPDX-License-Identifier: Apache-2.0
#include "liverows.h"

#include "callrecord/utctime.h"

namespace archive {

using nlohmann::json;

void keepLive(pqxx::work &work, const std::string &site, const std::vector<json> &trunks,
              std::int64_t callsWaiting, std::int64_t recordingsWaiting)
{
    work.exec_params(
        "INSERT INTO site_contact (site, last_contact, calls_waiting, recordings_waiting) "
        "VALUES ($1, now(), $2, $3) ON CONFLICT (site) DO UPDATE SET last_contact = now(), "
        "calls_waiting = excluded.calls_waiting, recordings_waiting = excluded.recordings_waiting",
        site, callsWaiting, recordingsWaiting);
    work.exec_params("DELETE FROM live_trunks WHERE site = $1", site);
    for (const json &trunk : trunks)
        work.exec_params("INSERT INTO live_trunks (site, trunk, state) VALUES ($1, $2, $3)", site,
                         trunk.at("trunk").get<int>(), trunk.dump());
}

void keepContact(pqxx::work &work, const std::string &site)
{
    work.exec_params("INSERT INTO site_contact (site, last_contact) VALUES ($1, now()) "
                     "ON CONFLICT (site) DO UPDATE SET last_contact = now()",
                     site);
}

std::vector<std::string> siteNames(pqxx::work &work)
{
    std::vector<std::string> names;
    for (const auto &row : work.exec("SELECT name FROM sites"))
        names.push_back(row[0].as<std::string>());
    return names;
}

std::vector<LiveHub::Site> loadLive(pqxx::work &work)
{
    std::map<std::string, LiveHub::Site> sites;
    for (const auto &row :
         work.exec("SELECT s.name, extract(epoch FROM c.last_contact)::double precision, "
                   "coalesce(c.calls_waiting, 0), coalesce(c.recordings_waiting, 0) "
                   "FROM sites s LEFT JOIN site_contact c ON c.site = s.name")) {
        LiveHub::Site &site = sites[row[0].as<std::string>()];
        site.name = row[0].as<std::string>();
        if (!row[1].is_null())
            site.lastContact =
                LiveHub::Clock::time_point(std::chrono::duration_cast<LiveHub::Clock::duration>(
                    std::chrono::duration<double>(row[1].as<double>())));
        site.callsWaiting = row[2].as<std::int64_t>();
        site.recordingsWaiting = row[3].as<std::int64_t>();
    }
    for (const auto &row : work.exec("SELECT site, trunk, state::text FROM live_trunks"))
        sites[row[0].as<std::string>()].trunks[row[1].as<int>()] =
            json::parse(row[2].as<std::string>());
    std::vector<LiveHub::Site> loaded;
    for (auto &[name, site] : sites)
        loaded.push_back(std::move(site));
    return loaded;
}

void storeAlarms(pqxx::work &work, const std::string &site,
                 const std::vector<calls::StoredAlarm> &alarms,
                 const std::vector<calls::StoredErrorCounts> &counts)
{
    for (const calls::StoredAlarm &alarm : alarms) {
        const livestate::AlarmInterval &interval = alarm.interval;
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
    const std::string now =
        calls::formatUtc(std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count());
    json alarms = json::array();
    for (const auto &row : work.exec_params(
             R"(SELECT trunk, span, kind, start, "end" FROM alarms
WHERE site = $1 AND ($2::integer IS NULL OR trunk = $2) ORDER BY start DESC, id DESC LIMIT $3)",
             site, trunk, limit)) {
        const std::string start = row[3].as<std::string>();
        const std::optional<std::string> end =
            row[4].is_null() ? std::nullopt : std::optional(row[4].as<std::string>());
        const auto from = calls::parseUtc(start);
        const auto to = calls::parseUtc(end.value_or(now));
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
