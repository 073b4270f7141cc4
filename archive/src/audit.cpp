// SPDX-License-Identifier: Apache-2.0
#include "archive/audit.h"

#include "fields.h"

namespace archive {

void writeAudit(pqxx::work &work, const AuditEntry &entry)
{
    work.exec_params("INSERT INTO audit (user_name, action, call, filter) VALUES ($1, $2, $3, $4)",
                     entry.user, std::string(auditActionName(entry.action)), entry.call,
                     entry.filter.empty() ? std::nullopt : std::optional(entry.filter));
}

std::vector<AuditEntry> readAudit(pqxx::work &work, int limit)
{
    const auto rows = work.exec_params(
        "SELECT user_name, to_char(at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'), "
        "action, call, coalesce(filter, '') FROM audit ORDER BY id DESC LIMIT $1",
        limit);
    std::vector<AuditEntry> entries;
    for (const auto &row : rows) {
        AuditEntry entry;
        entry.user = row[0].as<std::string>();
        entry.at = row[1].as<std::string>();
        const std::string action = row[2].as<std::string>();
        for (const AuditAction known :
             {AuditAction::Play, AuditAction::Download, AuditAction::Export})
            if (action == auditActionName(known))
                entry.action = known;
        entry.call = optionalField<std::int64_t>(row[3]);
        entry.filter = row[4].as<std::string>();
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace archive
