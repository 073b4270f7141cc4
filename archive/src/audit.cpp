// SPDX-License-Identifier: Apache-2.0
#include "archive/audit.h"

#include "fields.h"

#include "archive/credentials.h"
#include "callrecord/utctime.h"

#include <array>
#include <cstdio>

namespace archive {

namespace {

// Writes, reads and verifies the audit trail, a table whose entries form a chain: each holds the
// hash of the entry before it and its own. The inserts here give only the entry's fields, and
// verification later computes the hashes again from what is stored, so the text hashed here must
// stay the same, byte for byte, as the schema's. Optional text that is empty is stored as NULL,
// which the chain tells apart from empty text, and is read back as empty.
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

// Writes nothing when the user already has a play of this call from the last kPlayMinutes. The
// lock lasts until the transaction ends, so a second request looks only after the first has
// committed its entry. Users whose names hash alike merely wait for each other. An entry without a
// call matches no earlier one and is written each time.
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
    // A NULL parameter turns its filter off, so one statement serves every query. The range takes
    // in `from` and leaves out `to`, so adjoining ranges share no entry. Given the last id of one
    // page as `before`, the next page goes on right after it, even if new entries have come
    // meanwhile.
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

// Values are percent-encoded, so a '&' or '=' inside one cannot pass for a separator: number "12
// B" and site "a&b" give number=12%20B&site=a%26b. The names are written as they are and must need
// no escaping.
std::string auditDetail(std::initializer_list<std::pair<const char *, std::string>> fields)
{
    std::string text;
    for (const auto &[name, value] : fields) {
        text += (text.empty() ? "" : "&") + std::string(name) + '=';
        for (const char c : value) {
            // Passed as a signed char, the byte 0xC3 would be widened to a negative int and
            // printed as FFFFFFC3, cut to fit the buffer.
            const auto byte = static_cast<unsigned char>(c);
            if ((byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') ||
                (byte >= 'A' && byte <= 'Z') || c == '-' || c == '.' || c == '_' || c == '~' ||
                c == ':') {
                text += c;
            } else {
                std::array<char, 4> escaped{};
                std::snprintf(escaped.data(), escaped.size(), "%%%02X", byte);
                text += escaped.data();
            }
        }
    }
    return text;
}

namespace {

// An entry's fields as the schema's audit_fields() writes them: each its
// length in bytes, a colon and its text, or a dash for none, joined by
// semicolons.
std::string chainedFields(const pqxx::row &row)
{
    std::string text;
    // Columns 1 to 7 of verifyAudit's SELECT, chain_index to address; the id and the two hashes
    // stay out. Reordering that SELECT would change every hash computed. With index 12 and user
    // ann the text begins 2:12;3:ann; and the lengths keep a semicolon inside a field from
    // shifting its bounds.
    for (pqxx::row::size_type i = 1; i < 8; ++i) {
        text += i == 1 ? "" : ";";
        if (row[i].is_null()) {
            text += '-';
            continue;
        }
        const std::string field = row[i].as<std::string>();
        text += std::to_string(field.size()) + ':' + field;
    }
    return text;
}

// Bounds the rows held in memory at a time, however long the trail is.
constexpr int kVerifiedAtOnce = 10000;

} // namespace

// Walks the whole chain in order and collects the problems instead of stopping at the first.
AuditVerification verifyAudit(pqxx::work &work)
{
    AuditVerification found;
    std::string previous;
    std::int64_t place = 0;
    for (;;) {
        const auto rows = work.exec_params(
            "SELECT id, chain_index, user_name, to_char(at AT TIME ZONE 'UTC', "
            "'YYYY-MM-DD\"T\"HH24:MI:SS.US\"Z\"'), action, call, filter, address, "
            "previous_sha256, sha256 FROM audit WHERE chain_index > $1 ORDER BY chain_index "
            "LIMIT $2",
            place, kVerifiedAtOnce);
        for (const auto &row : rows) {
            const std::int64_t id = row[0].as<std::int64_t>();
            const std::int64_t index = row[1].as<std::int64_t>();
            const std::string entry = "entry " + std::to_string(id);
            // Indexes run from 1 without gaps. If 7 comes after 4, then 7 - 4 - 1 = 2 entries are
            // missing; the link to the previous hash is then not checked, as it would report the
            // same gap twice.
            if (index != place + 1)
                found.problems.push_back(std::to_string(index - place - 1) + " entries before " +
                                         entry + " were removed (it is the chain's " +
                                         std::to_string(index) + ", after its " +
                                         std::to_string(place) + ")");
            else if (row[8].as<std::string>() != previous)
                found.problems.push_back(entry + " does not follow the entry before it: an entry "
                                                 "was removed or put in there");
            // Uses the previous hash stored in the row, not the one carried by the loop, so a
            // broken link is not reported as a changed entry too.
            const std::string own = sha256Hex(row[8].as<std::string>() + chainedFields(row));
            if (own != row[9].as<std::string>())
                found.problems.push_back(entry + " was changed: its fields are not those it was "
                                                 "written with");
            // Going on from the stored hash, not the computed one, keeps one changed entry from
            // making every later one look broken.
            previous = row[9].as<std::string>();
            place = index;
            ++found.entries;
        }
        // A short batch is the last. A trail of exactly 10000 entries takes a second query, which
        // finds none.
        if (static_cast<int>(rows.size()) < kVerifiedAtOnce)
            break;
    }
    found.headSha256 = previous;
    return found;
}

} // namespace archive
