// SPDX-License-Identifier: Apache-2.0
#include "archive/callrows.h"

#include "callrecord/utctime.h"
#include "callstore/numbertrigrams.h"
#include "fields.h"

#include <algorithm>
#include <array>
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

// How many of the newest calls show how common a trigram is: enough to tell
// a random trigram (about one call in seventy) from a prefix's (one in
// fifteen), few enough to read in a few milliseconds.
constexpr int kSampledCalls = 5000;

// How often each trigram of a number part comes among the newest calls.
std::vector<calls::TrigramDensity> sampledDensities(pqxx::work &work,
                                                    const std::vector<std::string> &trigrams)
{
    std::string listed;
    for (const std::string &trigram : trigrams)
        listed += (listed.empty() ? "" : " ") + trigram;
    const auto rows = work.exec_params(
        "WITH newest AS MATERIALIZED (SELECT ani || ' ' || dnis AS numbers FROM calls "
        "ORDER BY id DESC, archive_id DESC LIMIT $2) "
        "SELECT (SELECT count(*) FROM newest WHERE strpos(numbers, trigram) > 0) "
        "FROM unnest(string_to_array($1, ' ')) WITH ORDINALITY AS part(trigram, position) "
        "ORDER BY position",
        listed, kSampledCalls);
    std::vector<calls::TrigramDensity> densities;
    for (std::size_t i = 0; i < trigrams.size() && i < rows.size(); ++i)
        densities.push_back(
            {trigrams[i], rows[i][0].as<double>() / static_cast<double>(kSampledCalls)});
    return densities;
}

// The LIKE patterns the numbers' trigram index is asked for, each required.
// For a part of digits, its rarest trigrams: asked for the part whole, the
// index would read the long lists of its common trigrams (an area code, a
// trunk's prefix). Any other part is asked for whole. The candidates are
// then checked for the whole part.
std::array<std::optional<std::string>, calls::kMostTrigramsAsked>
indexPatterns(pqxx::work &work, const std::optional<std::string> &number)
{
    std::array<std::optional<std::string>, calls::kMostTrigramsAsked> patterns;
    if (!number || number->size() < calls::kTrigramLength)
        return patterns;
    if (!std::all_of(number->begin(), number->end(), [](char c) { return c >= '0' && c <= '9'; })) {
        patterns[0] = '%' + likeLiteral(*number) + '%';
        return patterns;
    }
    const auto asked =
        calls::trigramsToAsk(*number, sampledDensities(work, calls::trigramsOf(*number)));
    for (std::size_t i = 0; i < asked.size() && i < patterns.size(); ++i)
        patterns[i] = '%' + asked[i] + '%';
    return patterns;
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
    static_assert(calls::kMostTrigramsAsked == 4, "a LIKE slot, $9 to $12, for each");
    const auto patterns = indexPatterns(work, search.number);
    // Each filter is a fixed fragment that a missing value ($n IS NULL)
    // turns off, so that one statement serves every search. strpos is no
    // index's: the whole part is checked on the index's candidates only.
    const auto rows = work.exec_params(
        std::string("SELECT ") + kColumns +
            " FROM calls WHERE "
            "($1::text IS NULL OR strpos(ani || ' ' || dnis, $1) > 0) "
            "AND ($2::text IS NULL OR start >= $2) "
            "AND ($3::text IS NULL OR start < $3) "
            "AND ($4::text IS NULL OR site = $4) "
            "AND ($5::text IS NULL OR direction = $5) "
            "AND ($6::integer IS NULL OR answered = $6) "
            "AND ($7::bigint IS NULL OR (id, archive_id) < "
            "(SELECT id, archive_id FROM calls WHERE archive_id = $7)) "
            "AND ($9::text IS NULL OR (ani || ' ' || dnis) LIKE $9) "
            "AND ($10::text IS NULL OR (ani || ' ' || dnis) LIKE $10) "
            "AND ($11::text IS NULL OR (ani || ' ' || dnis) LIKE $11) "
            "AND ($12::text IS NULL OR (ani || ' ' || dnis) LIKE $12) "
            "ORDER BY id DESC, archive_id DESC LIMIT $8",
        search.number, optionalUtc(search.from), optionalUtc(search.to), search.site,
        search.direction ? std::optional<std::string>(calls::directionName(*search.direction))
                         : std::nullopt,
        search.answered ? std::optional<int>(*search.answered ? 1 : 0) : std::nullopt,
        search.before, search.limit, patterns[0], patterns[1], patterns[2], patterns[3]);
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
