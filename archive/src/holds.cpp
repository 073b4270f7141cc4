// SPDX-License-Identifier: Apache-2.0
#include "archive/holds.h"

#include "archive/audit.h"
#include "callrecord/utctime.h"
#include "fields.h"
#include "numbertext.h"
#include "plaintext.h"

namespace archive {

namespace {

// Keeps holds in a database table: sets them, releases them and lists them. Everything runs in the
// caller's transaction, which is not committed here, so a hold and its audit entry are kept or
// lost together. Bad input is refused with OrderRefused before anything is written. A release
// marks the row rather than deleting it, so the full list still shows it, while the list for a
// site leaves it out.
std::optional<std::string> utcOf(const std::optional<calls::Time> &time)
{
    return time ? std::optional(calls::formatUtc(*time)) : std::nullopt;
}

// A null column is a bound that was not set, and stays nullopt.
std::optional<calls::Time> timeOf(const pqxx::field &field)
{
    return field.is_null() ? std::nullopt : calls::parseUtc(field.as<std::string>());
}

// The quoted T and Z are literal letters, giving text such as 2024-03-05T07:08:09.120Z. The Z is
// true because the query first converts the time with AT TIME ZONE 'UTC'.
constexpr const char *kUtcText = "'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'";

} // namespace

std::int64_t setHold(pqxx::work &work, const HoldScope &scope, const std::string &reason,
                     const Actor &actor)
{
    if (scope.number.empty() || !isNumberText(scope.number))
        throw OrderRefused("a hold's number is digits, or the R2 signs B to F");
    if (reason.empty() || !isPlainText(reason))
        throw OrderRefused("a hold needs a reason, on one line");
    // A scope without a site skips this check: such a hold covers all sites, as holdsOfSite()
    // reads it.
    if (scope.site && work.exec_params("SELECT 1 FROM sites WHERE name = $1", *scope.site).empty())
        throw OrderRefused("there is no site " + *scope.site);
    const std::int64_t id =
        work.exec_params("INSERT INTO holds (number, site, from_time, to_time, reason, set_by) "
                         "VALUES ($1, $2, $3, $4, $5, $6) RETURNING id",
                         scope.number, scope.site, utcOf(scope.from), utcOf(scope.to), reason,
                         actor.name)[0][0]
            .as<std::int64_t>();
    // The entry needs the id that the insert returned, so it comes second. A missing site or time
    // is written as an empty string.
    writeAudit(work, {actor.name,
                      {},
                      AuditAction::Hold,
                      std::nullopt,
                      auditDetail({{"hold", std::to_string(id)},
                                   {"number", scope.number},
                                   {"site", scope.site.value_or("")},
                                   {"from", utcOf(scope.from).value_or("")},
                                   {"to", utcOf(scope.to).value_or("")},
                                   {"reason", reason}}),
                      actor.address});
    return id;
}

void releaseHold(pqxx::work &work, std::int64_t id, const std::string &reason, const Actor &actor)
{
    if (reason.empty() || !isPlainText(reason))
        throw OrderRefused("a hold's release needs a reason, on one line");
    // The condition on released_at makes the check and the change one statement. An unknown id and
    // a hold already released both change no row, so a second release is refused and the first
    // one's name, time and reason stay.
    if (work.exec_params("UPDATE holds SET released_by = $2, released_at = now(), "
                         "release_reason = $3 WHERE id = $1 AND released_at IS NULL",
                         id, actor.name, reason)
            .affected_rows() == 0)
        throw OrderRefused("there is no hold " + std::to_string(id) + " that holds");
    writeAudit(work, {actor.name,
                      {},
                      AuditAction::HoldReleased,
                      std::nullopt,
                      auditDetail({{"hold", std::to_string(id)}, {"reason", reason}}),
                      actor.address});
}

std::vector<Hold> holds(pqxx::work &work)
{
    std::vector<Hold> found;
    // The fields below are read by position, so the order of the columns must match. For a hold
    // not yet released, coalesce turns the three nulls of the release into empty strings.
    for (const auto &row : work.exec(
             std::string("SELECT id, number, site, from_time, to_time, reason, set_by, "
                         "to_char(set_at AT TIME ZONE 'UTC', ") +
             kUtcText +
             "), coalesce(released_by, ''), coalesce(to_char(released_at AT TIME ZONE 'UTC', " +
             kUtcText + "), ''), coalesce(release_reason, '') FROM holds ORDER BY id DESC")) {
        Hold hold;
        hold.id = row[0].as<std::int64_t>();
        hold.scope = {row[1].as<std::string>(), optionalField<std::string>(row[2]), timeOf(row[3]),
                      timeOf(row[4])};
        hold.reason = row[5].as<std::string>();
        hold.setBy = row[6].as<std::string>();
        hold.setAt = row[7].as<std::string>();
        hold.releasedBy = row[8].as<std::string>();
        hold.releasedAt = row[9].as<std::string>();
        hold.releaseReason = row[10].as<std::string>();
        found.push_back(std::move(hold));
    }
    return found;
}

std::vector<HoldScope> holdsOfSite(pqxx::work &work, const std::string &site)
{
    std::vector<HoldScope> found;
    // A hold whose site is null matches too, and is returned with the site asked for, so the
    // caller gets scopes of that site alone.
    for (const auto &row :
         work.exec_params("SELECT number, from_time, to_time FROM holds WHERE released_at IS NULL "
                          "AND (site IS NULL OR site = $1) ORDER BY id",
                          site))
        found.push_back({row[0].as<std::string>(), site, timeOf(row[1]), timeOf(row[2])});
    return found;
}

} // namespace archive
