// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callrecord/time.h"

#include <pqxx/pqxx>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

// The action of this name; none for a name of none.
std::optional<AuditAction> auditActionNamed(std::string_view name);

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
    // The entry's own id, read back: later entries' are higher.
    std::int64_t id = 0;
};

// Which entries an admin reads: each member left empty takes every entry.
struct AuditQuery
{
    // The user's name, whole.
    std::string user;
    std::optional<AuditAction> action;
    // Entries made at or after `from` and before `to`.
    std::optional<calls::Time> from;
    std::optional<calls::Time> to;
    // The entries older than this id: the next page after the entry of that
    // id.
    std::optional<std::int64_t> before;
    int limit = 200;
};

// How long a user's plays of one call are one play: a player asks for a
// recording in parts, as it plays and seeks.
inline constexpr int kPlayMinutes = 5;

void writeAudit(pqxx::work &work, const AuditEntry &entry);
// A play, unless the user played the call within kPlayMinutes.
void writePlay(pqxx::work &work, const AuditEntry &entry);
// The newest entries first, at most the query's limit.
std::vector<AuditEntry> readAudit(pqxx::work &work, const AuditQuery &query);

} // namespace archive
