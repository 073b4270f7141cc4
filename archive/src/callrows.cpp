// SPDX-License-Identifier: Apache-2.0
#include "archive/callrows.h"

#include "callstore/utctime.h"
#include "fields.h"

#include <chrono>
#include <cmath>

namespace archive {

namespace {

using calls::Direction;
using calls::Time;

// The columns every read takes, in the order readCall reads them.
constexpr const char *kColumns =
    "archive_id, id, site, board, port, channel, direction, start, answer, \"end\", duration, "
    "ani, ani_restricted, dnis, category, result, recording, recording_sha256, "
    "recording_removed, recording_received IS NOT NULL, metering_pulses";

std::optional<std::string> optionalUtc(const std::optional<Time> &time)
{
    return time ? std::optional(calls::formatUtc(*time)) : std::nullopt;
}

std::optional<Time> optionalTime(const pqxx::field &field)
{
    return field.is_null() ? std::nullopt : calls::parseUtc(field.as<std::string>());
}

std::optional<std::string> unlessEmpty(const std::string &text)
{
    return text.empty() ? std::nullopt : std::optional(text);
}

ArchivedCall readCall(const pqxx::row &row)
{
    ArchivedCall archived;
    archived.archiveId = row[0].as<std::int64_t>();
    calls::StoredCall &stored = archived.stored;
    stored.id = row[1].as<std::int64_t>();
    stored.site = row[2].as<std::string>();
    calls::CallRecord &call = stored.call;
    call.board = row[3].as<int>();
    call.port = row[4].as<int>();
    call.channel = row[5].as<int>();
    call.direction = row[6].as<std::string>() == calls::directionName(Direction::Outgoing)
                         ? Direction::Outgoing
                         : Direction::Incoming;
    call.seizure = optionalTime(row[7]).value_or(0);
    call.answer = optionalTime(row[8]);
    call.end = optionalTime(row[9]);
    if (call.answer)
        call.clear = *call.answer + calls::milliseconds(std::llround(row[10].as<double>() * 1000));
    call.callingNumber = row[11].as<std::string>();
    call.callingNumberRestricted = row[12].as<int>() != 0;
    call.dialledNumber = row[13].as<std::string>();
    call.category = optionalField<int>(row[14]);
    call.bSignal = optionalField<int>(row[15]);
    call.recording = optionalField<std::string>(row[16]).value_or("");
    stored.recordingSha256 = optionalField<std::string>(row[17]).value_or("");
    stored.recordingRemoved = optionalTime(row[18]);
    archived.recordingKept = row[19].as<bool>();
    call.meteringPulses = row[20].as<int>();
    return archived;
}

// `text` inside a LIKE pattern, its wildcards and escape character taken
// literally.
std::string likeLiteral(const std::string &text)
{
    std::string escaped;
    for (const char c : text) {
        if (c == '%' || c == '_' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

} // namespace

void storeCalls(pqxx::work &work, const std::string &site,
                const std::vector<calls::StoredCall> &sent)
{
    for (const calls::StoredCall &stored : sent) {
        const calls::CallRecord &call = stored.call;
        work.exec_params(
            "INSERT INTO calls (id, site, board, port, channel, direction, start, answer, "
            "\"end\", duration, ani, ani_restricted, dnis, category, result, answered, "
            "recording, recording_sha256, recording_removed, metering_pulses) "
            "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17, "
            "$18, $19, $20) "
            "ON CONFLICT (site, id) DO UPDATE SET "
            "recording_sha256 = CASE WHEN calls.recording_received IS NULL "
            "THEN excluded.recording_sha256 ELSE calls.recording_sha256 END, "
            "recording_removed = coalesce(excluded.recording_removed, calls.recording_removed)",
            stored.id, site, call.board, call.port, call.channel,
            std::string(calls::directionName(call.direction)), calls::formatUtc(call.seizure),
            optionalUtc(call.answer), optionalUtc(call.end), calls::durationSeconds(call),
            call.callingNumber, call.callingNumberRestricted ? 1 : 0, call.dialledNumber,
            call.category, call.bSignal, call.answered() ? 1 : 0, unlessEmpty(call.recording),
            unlessEmpty(stored.recordingSha256), optionalUtc(stored.recordingRemoved),
            call.meteringPulses);
    }
}

std::vector<ArchivedCall> searchCalls(pqxx::work &work, const CallSearch &search)
{
    // Each filter is a fixed fragment that a missing value ($n IS NULL)
    // turns off, so that one statement serves every search.
    const auto rows = work.exec_params(
        std::string("SELECT ") + kColumns +
            " FROM calls WHERE "
            "($1::text IS NULL OR (ani || ' ' || dnis) LIKE '%' || $1 || '%') "
            "AND ($2::text IS NULL OR start >= $2) "
            "AND ($3::text IS NULL OR start < $3) "
            "AND ($4::text IS NULL OR site = $4) "
            "AND ($5::text IS NULL OR direction = $5) "
            "AND ($6::integer IS NULL OR answered = $6) "
            "AND ($7::bigint IS NULL OR (id, archive_id) < "
            "(SELECT id, archive_id FROM calls WHERE archive_id = $7)) "
            "ORDER BY id DESC, archive_id DESC LIMIT $8",
        search.number ? std::optional(likeLiteral(*search.number)) : std::nullopt,
        optionalUtc(search.from), optionalUtc(search.to), search.site,
        search.direction ? std::optional<std::string>(calls::directionName(*search.direction))
                         : std::nullopt,
        search.answered ? std::optional<int>(*search.answered ? 1 : 0) : std::nullopt,
        search.before, search.limit);
    std::vector<ArchivedCall> found;
    found.reserve(rows.size());
    for (const auto &row : rows)
        found.push_back(readCall(row));
    return found;
}

std::optional<ArchivedCall> callWithArchiveId(pqxx::work &work, std::int64_t archiveId)
{
    const auto rows = work.exec_params(
        std::string("SELECT ") + kColumns + " FROM calls WHERE archive_id = $1", archiveId);
    return rows.empty() ? std::nullopt : std::optional(readCall(rows[0]));
}

std::optional<ArchivedCall> callOfSite(pqxx::work &work, const std::string &site, std::int64_t id)
{
    const auto rows = work.exec_params(
        std::string("SELECT ") + kColumns + " FROM calls WHERE site = $1 AND id = $2", site, id);
    return rows.empty() ? std::nullopt : std::optional(readCall(rows[0]));
}

bool markRecordingKept(pqxx::work &work, std::int64_t archiveId, const std::string &sha256)
{
    return work.exec_params(
                   "UPDATE calls SET recording_received = $1 WHERE archive_id = $2 "
                   "AND recording_sha256 = $3",
                   calls::formatUtc(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count()),
                   archiveId, sha256)
               .affected_rows() == 1;
}

} // namespace archive
