// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callrecord/time.h"

#include <pqxx/pqxx>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace archive {

enum class AuditAction {
    Play,
    Download,
    Export,
    Search,
    SignIn,
    SignInRefused,
    SignOut,
    AuditExport,
    DeletionReport,
    UserAdded,
    UserRemoved,
    SiteAdded,
    RetentionSet,
    Retention,
    Deletion,
    DeletionConfirmed,
    Hold,
    HoldReleased,
    RecordingsEncrypted,
    RecordingsMoved,
    ScraperAdded,
    RecordingReplaced,
};

inline constexpr AuditAction kAuditActions[] = {AuditAction::Play,
                                                AuditAction::Download,
                                                AuditAction::Export,
                                                AuditAction::Search,
                                                AuditAction::SignIn,
                                                AuditAction::SignInRefused,
                                                AuditAction::SignOut,
                                                AuditAction::AuditExport,
                                                AuditAction::DeletionReport,
                                                AuditAction::UserAdded,
                                                AuditAction::UserRemoved,
                                                AuditAction::SiteAdded,
                                                AuditAction::RetentionSet,
                                                AuditAction::Retention,
                                                AuditAction::Deletion,
                                                AuditAction::DeletionConfirmed,
                                                AuditAction::Hold,
                                                AuditAction::HoldReleased,
                                                AuditAction::RecordingsEncrypted,
                                                AuditAction::RecordingsMoved,
                                                AuditAction::ScraperAdded,
                                                AuditAction::RecordingReplaced};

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
    case AuditAction::AuditExport:
        return "audit_export";
    case AuditAction::DeletionReport:
        return "report";
    case AuditAction::UserAdded:
        return "user_added";
    case AuditAction::UserRemoved:
        return "user_removed";
    case AuditAction::SiteAdded:
        return "site_added";
    case AuditAction::RetentionSet:
        return "retention_set";
    case AuditAction::Retention:
        return "retention";
    case AuditAction::Deletion:
        return "deletion";
    case AuditAction::DeletionConfirmed:
        return "deletion_confirmed";
    case AuditAction::Hold:
        return "hold";
    case AuditAction::HoldReleased:
        return "hold_released";
    case AuditAction::RecordingsEncrypted:
        return "recordings_encrypted";
    case AuditAction::RecordingsMoved:
        return "recordings_moved";
    case AuditAction::ScraperAdded:
        return "scraper_added";
    case AuditAction::RecordingReplaced:
        return "recording_replaced";
    }
    return "";
}

// The action of this name; none for a name of none.
std::optional<AuditAction> auditActionNamed(std::string_view name);

// Who did what, when, from where: a call played or downloaded (its
// archive id), a list searched or exported (its filter, as a query), a
// sign-in (the name tried, when refused), a sign-out, an admin's action
// and what the archive did by itself (what, as a query). What a command
// of e1archive did names the system's user who ran it, and comes from
// kFromCommand; what the archive did by itself, from kFromSchedule.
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

inline constexpr const char *kFromCommand = "e1archive command";
inline constexpr const char *kFromSchedule = "e1archive schedule";

// Names and values as a query's text (name=value&…), each value
// percent-encoded: an entry's `filter` for what is not a search.
std::string auditDetail(std::initializer_list<std::pair<const char *, std::string>> fields);

// What --verify-audit finds: each entry whose hash is not its fields',
// each break in the chain (an entry removed, one put in), the newest
// entry's place and hash, to be noted elsewhere: a chain rewritten from
// an entry on to its end shows against a head noted before.
struct AuditVerification
{
    std::vector<std::string> problems;
    std::int64_t entries = 0;
    std::string headSha256;
};
AuditVerification verifyAudit(pqxx::work &work);

// How long a user's plays of one call are one play: a player asks for a
// recording in parts, as it plays and seeks.
inline constexpr int kPlayMinutes = 5;

void writeAudit(pqxx::work &work, const AuditEntry &entry);
// A play, unless the user played the call within kPlayMinutes.
void writePlay(pqxx::work &work, const AuditEntry &entry);
// The newest entries first, at most the query's limit.
std::vector<AuditEntry> readAudit(pqxx::work &work, const AuditQuery &query);

} // namespace archive
