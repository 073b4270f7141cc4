// SPDX-License-Identifier: Apache-2.0
#include "archive/audit.h"

#include "fields.h"

#include "callrecord/utctime.h"

namespace archive {

namespace {

std::optional<std::string> optionalText(const std::string &text)
{
    return text.empty() ? std::nullopt : std::optional(text);
}

// Any number that no other program takes as its advisory locks' first key.
constexpr int kPlayLock = 0x65317061;

} // namespace

void writeAudit(pqxx::work &work, const AuditEntry &entry)
{
    work.exec_params("INSERT INTO audit (user_name, action, call, filter, address) "
                     "VALUES ($1, $2, $3, $4, $5)",
                     entry.user, std::string(auditActionName(entry.action)), entry.call,
                     optionalText(entry.filter), optionalText(entry.address));
}

void writePlay(pqxx::work &work, const AuditEntry &entry)
{
    // The parts a player asks for at once would each find no play before
    // them: one at a time per user.
    work.exec_params("SELECT pg_advisory_xact_lock($1, hashtext($2))", kPlayLock, entry.user);
    if (!work.exec_params("SELECT 1 FROM audit WHERE action = 'play' AND user_name = $1 "
                          "AND call = $2 AND at > now() - make_interval(mins => $3)",
                          entry.user, entry.call, kPlayMinutes)
             .empty())
        return;
    writeAudit(work, entry);
}

std::optional<AuditAction> auditActionNamed(std::string_view name)
{
    for (const AuditAction known : kAuditActions)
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
        "'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'), action, call, coalesce(filter, ''), "
        "coalesce(address, '') FROM audit "
        "WHERE ($1::text IS NULL OR user_name = $1) AND ($2::text IS NULL OR action = $2) "
        "AND ($3::timestamptz IS NULL OR at >= $3) AND ($4::timestamptz IS NULL OR at < $4) "
        "AND ($5::bigint IS NULL OR id < $5) ORDER BY id DESC LIMIT $6",
        optionalText(query.user),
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
        entry.address = row[6].as<std::string>();
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace archive
