// SPDX-License-Identifier: Apache-2.0
#include "archive/audit.h"

#include "fields.h"

#include "callrecord/utctime.h"

namespace archive {

void writeAudit(pqxx::work &work, const AuditEntry &entry)
{
    work.exec_params("INSERT INTO audit (user_name, action, call, filter) VALUES ($1, $2, $3, $4)",
                     entry.user, std::string(auditActionName(entry.action)), entry.call,
                     entry.filter.empty() ? std::nullopt : std::optional(entry.filter));
}

std::optional<AuditAction> auditActionNamed(std::string_view name)
{
    for (const AuditAction known : {AuditAction::Play, AuditAction::Download, AuditAction::Export})
        if (name == auditActionName(known))
            return known;
    return std::nullopt;
}

std::vector<AuditEntry> readAudit(pqxx::work &work, const AuditQuery &query)
{
    const auto utc = [](const std::optional<calls::Time> &time) {
        return time ? std::optional(calls::formatUtc(*time)) : std::nullopt;
    };
    const auto rows = work.exec_params(
        "SELECT id, user_name, to_char(at AT TIME ZONE 'UTC', "
        "'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'), action, call, coalesce(filter, '') FROM audit "
        "WHERE ($1::text IS NULL OR user_name = $1) AND ($2::text IS NULL OR action = $2) "
        "AND ($3::timestamptz IS NULL OR at >= $3) AND ($4::timestamptz IS NULL OR at < $4) "
        "AND ($5::bigint IS NULL OR id < $5) ORDER BY id DESC LIMIT $6",
        query.user.empty() ? std::nullopt : std::optional(query.user),
        query.action ? std::optional<std::string>(auditActionName(*query.action)) : std::nullopt,
        utc(query.from), utc(query.to), query.before, query.limit);
    std::vector<AuditEntry> entries;
    for (const auto &row : rows) {
        AuditEntry entry;
        entry.id = row[0].as<std::int64_t>();
        entry.user = row[1].as<std::string>();
        entry.at = row[2].as<std::string>();
        entry.action = auditActionNamed(row[3].as<std::string>()).value_or(AuditAction::Play);
        entry.call = optionalField<std::int64_t>(row[4]);
        entry.filter = row[5].as<std::string>();
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace archive
