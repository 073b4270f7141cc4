// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <pqxx/pqxx>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace archive {

enum class AuditAction { Play, Download, Export, Search, SignIn, SignInRefused, SignOut };

inline constexpr AuditAction kAuditActions[] = {
    AuditAction::Play,   AuditAction::Download,      AuditAction::Export, AuditAction::Search,
    AuditAction::SignIn, AuditAction::SignInRefused, AuditAction::SignOut};

constexpr const char *auditActionName(AuditAction action)
{
    switch (action) {
    case AuditAction::Play:
        return "play";
    case AuditAction::Download:
        return "download";
    case AuditAction::Export:
        return "export";
    case AuditAction::Search:
        return "search";
    case AuditAction::SignIn:
        return "login";
    case AuditAction::SignInRefused:
        return "login_refused";
    case AuditAction::SignOut:
        return "logout";
    }
    return "";
}

// Who did what, when, from where: a call played or downloaded (its
// archive id), a list searched or exported (its filter, as a query), a
// sign-in (the name tried, when refused), a sign-out.
struct AuditEntry
{
    std::string user;
    // UTC text, to the millisecond.
    std::string at;
    AuditAction action = AuditAction::Play;
    std::optional<std::int64_t> call;
    std::string filter;
    // The client's address (behind the trusted proxy, the one it names).
    std::string address;
};

// How long a user's plays of one call are one play: a player asks for a
// recording in parts, as it plays and seeks.
inline constexpr int kPlayMinutes = 5;

void writeAudit(pqxx::work &work, const AuditEntry &entry);
// A play, unless the user played the call within kPlayMinutes.
void writePlay(pqxx::work &work, const AuditEntry &entry);
// The newest entries first, at most `limit`.
std::vector<AuditEntry> readAudit(pqxx::work &work, int limit);

} // namespace archive
