// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <pqxx/pqxx>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace archive {

enum class AuditAction { Play, Download, Export };

constexpr const char *auditActionName(AuditAction action)
{
    switch (action) {
    case AuditAction::Play:
        return "play";
    case AuditAction::Download:
        return "download";
    case AuditAction::Export:
        return "export";
    }
    return "";
}

// Who did what, when: a call played or downloaded (its archive id), a list
// exported (its filter, as the request's query).
struct AuditEntry
{
    std::string user;
    // UTC text, to the millisecond.
    std::string at;
    AuditAction action = AuditAction::Play;
    std::optional<std::int64_t> call;
    std::string filter;
};

void writeAudit(pqxx::work &work, const AuditEntry &entry);
// The newest entries first, at most `limit`.
std::vector<AuditEntry> readAudit(pqxx::work &work, int limit);

} // namespace archive
