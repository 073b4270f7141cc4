// SPDX-License-Identifier: Apache-2.0
#include "archive/callrows.h"

#include "archive/trafficrows.h"
#include "callrecord/utctime.h"
#include "callstore/columns.h"
#include "callstore/numbertrigrams.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <stdexcept>
#include <string_view>

namespace archive {

namespace {

using calls::Column;
using calls::ColumnValue;
using calls::Time;

bool inserted(const Column &column)
{
    return calls::isCallColumn(column) && calls::inArchive(column);
}

bool selected(const Column &column)
{
    return inserted(column) && calls::readBack(column);
}

// A call sent again with its recording re-encoded at the site (e1calls
// --transcode): another hash, and as the hash of the recording it replaced
// the one the archive knows as first made. Any other hash sent for a
// recording the archive holds is not taken: its upload is then refused.
constexpr std::string_view kReplaces =
    "(excluded.recording_replaced_sha256 IS NOT NULL "
    "AND excluded.recording_sha256 IS DISTINCT FROM calls.recording_sha256 "
    "AND excluded.recording_replaced_sha256 = "
    "coalesce(calls.recording_replaced_sha256, calls.recording_sha256))";

// The recording's column as the site has it now, until the archive holds
// the recording it was checked against, or when it is re-encoded.
std::string asTheSiteHasIt(std::string_view column)
{
    const std::string name(column);
    return "CASE WHEN calls.recording_received IS NULL OR " + std::string(kReplaces) +
           " THEN excluded." + name + " ELSE calls." + name + " END";
}

// What a call sent again changes, column by column: the columns a site
// changes after sending a call, and no other.
std::string resentChange(std::string_view column)
{
    if (column == "recording" || column == "recording_sha256" ||
        column == "recording_replaced_sha256" || column == "recording_replaced")
        return asTheSiteHasIt(column);
    // Once removed, removed.
    if (column == "recording_removed")
        return "coalesce(excluded.recording_removed, calls.recording_removed)";
    throw std::logic_error("no value for a call sent again with a new " + std::string(column));
}

// A recording replaced waits for its new file, which its site sends next;
// the file of the one it replaced goes once the new one is kept.
std::string receivedWhenResent()
{
    return "recording_received = CASE WHEN " + std::string(kReplaces) +
           " THEN NULL ELSE calls.recording_received END";
}

std::string resentValue(const Column &column)
{
    return quotedName(column) + " = " + resentChange(column.name);
}

std::string insertSql()
{
    std::string names;
    std::string values;
    std::string resent;
    int place = 0;
    for (const Column &column : calls::kColumns) {
        if (!inserted(column))
            continue;
        const char *separator = place == 0 ? "" : ", ";
        names += separator + quotedName(column);
        values += separator + ('$' + std::to_string(++place));
        if (column.changesAfterSending)
            resent += (resent.empty() ? "" : ", ") + resentValue(column);
    }
    // xmax is 0 in a row this statement inserted, not in one it updated.
    return "INSERT INTO calls (" + names + ") VALUES (" + values +
           ") ON CONFLICT (site, id) DO UPDATE SET " + resent + ", " + receivedWhenResent() +
           " RETURNING xmax = 0";
}

// The columns every read takes: the archive's id, the call's columns in
// the table's order, whether the archive holds the recording.
std::string selectedColumns()
{
    std::string text = "archive_id";
    for (const Column &column : calls::kColumns)
        if (selected(column))
            text += ", " + quotedName(column);
    return text + ", recording_received IS NOT NULL";
}

const std::string &callColumns()
{
    static const std::string columns = selectedColumns();
    return columns;
}

// A value as a statement's parameter, in the text PostgreSQL reads.
std::optional<std::string> parameter(const ColumnValue &value)
{
    if (const auto *number = std::get_if<std::int64_t>(&value))
        return pqxx::to_string(*number);
    if (const auto *real = std::get_if<double>(&value))
        return pqxx::to_string(*real);
    if (const auto *text = std::get_if<std::string>(&value))
        return *text;
    return std::nullopt;
}

ColumnValue fieldValue(const pqxx::field &field, calls::ColumnKind kind)
{
    if (field.is_null())
        return {};
    switch (kind) {
    case calls::ColumnKind::Integer:
    case calls::ColumnKind::Boolean:
        return field.as<std::int64_t>();
    case calls::ColumnKind::Real:
        return field.as<double>();
    case calls::ColumnKind::Text:
    case calls::ColumnKind::Time:
        break;
    }
    return field.as<std::string>();
}

std::optional<std::string> optionalUtc(const std::optional<Time> &time)
{
    return time ? std::optional(calls::formatUtc(*time)) : std::nullopt;
}

ArchivedCall readCall(const pqxx::row &row)
{
    ArchivedCall archived;
    archived.archiveId = row[0].as<std::int64_t>();
    pqxx::row::size_type index = 1;
    for (const Column &column : calls::kColumns)
        if (selected(column))
            column.set(archived.stored, fieldValue(row[index++], column.kind));
    archived.recordingKept = row[index].as<bool>();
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
        "ORDER BY start DESC, archive_id DESC LIMIT $2) "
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

// The sites as one text, a line each (a site's name holds no line's end);
// none for every site.
std::optional<std::string> sitesListed(const std::vector<std::string> &sites)
{
    if (sites.empty())
        return std::nullopt;
    std::string listed;
    for (const std::string &site : sites)
        listed += (listed.empty() ? "" : "\n") + site;
    return listed;
}

} // namespace

void storeCalls(pqxx::work &work, const std::string &site,
                const std::vector<calls::StoredCall> &sent)
{
    static const std::string sql = insertSql();
    // A call sent again is counted once, when it was new.
    std::map<calls::TrafficPart, traffic::TrunkTraffic> added;
    for (calls::StoredCall stored : sent) {
        stored.site = site;
        std::vector<std::optional<std::string>> values;
        for (const Column &column : calls::kColumns)
            if (inserted(column))
                values.push_back(parameter(column.get(stored)));
        if (work.exec_params1(sql, pqxx::prepare::make_dynamic_params(values))[0].as<bool>())
            added[{{site, stored.call.board}, stored.call.variant}].add(stored.call);
    }
    addTraffic(work, added);
}

std::vector<ArchivedCall> searchCalls(pqxx::work &work, const CallSearch &search)
{
    static_assert(calls::kMostTrigramsAsked == 4, "a LIKE slot, $9 to $12, for each");
    const auto patterns = indexPatterns(work, search.number);
    // Each filter is a fixed fragment that a missing value ($n IS NULL)
    // turns off, so that one statement serves every search. strpos is no
    // index's: the whole part is checked on the index's candidates only.
    const auto rows = work.exec_params(
        "SELECT " + callColumns() +
            " FROM calls WHERE "
            "($1::text IS NULL OR strpos(ani || ' ' || dnis, $1) > 0) "
            "AND ($2::text IS NULL OR start >= $2) "
            "AND ($3::text IS NULL OR start < $3) "
            "AND ($4::text IS NULL OR site = $4) "
            "AND ($5::text IS NULL OR direction = $5) "
            "AND ($6::integer IS NULL OR answered = $6) "
            "AND ($7::bigint IS NULL OR (start, archive_id) < "
            "(SELECT start, archive_id FROM calls WHERE archive_id = $7)) "
            "AND ($9::text IS NULL OR (ani || ' ' || dnis) LIKE $9) "
            "AND ($10::text IS NULL OR (ani || ' ' || dnis) LIKE $10) "
            "AND ($11::text IS NULL OR (ani || ' ' || dnis) LIKE $11) "
            "AND ($12::text IS NULL OR (ani || ' ' || dnis) LIKE $12) "
            "AND ($13::text IS NULL OR site = ANY (string_to_array($13, E'\\n'))) "
            "ORDER BY start DESC, archive_id DESC LIMIT $8",
        search.number, optionalUtc(search.from), optionalUtc(search.to), search.site,
        search.direction ? std::optional<std::string>(calls::directionName(*search.direction))
                         : std::nullopt,
        search.answered ? std::optional<int>(*search.answered ? 1 : 0) : std::nullopt,
        search.before, search.limit, patterns[0], patterns[1], patterns[2], patterns[3],
        sitesListed(search.sites));
    std::vector<ArchivedCall> found;
    found.reserve(rows.size());
    for (const auto &row : rows)
        found.push_back(readCall(row));
    return found;
}

std::optional<ArchivedCall> callWithArchiveId(pqxx::work &work, std::int64_t archiveId)
{
    const auto rows = work.exec_params(
        "SELECT " + callColumns() + " FROM calls WHERE archive_id = $1", archiveId);
    return rows.empty() ? std::nullopt : std::optional(readCall(rows[0]));
}

std::optional<ArchivedCall> callOfSite(pqxx::work &work, const std::string &site, std::int64_t id)
{
    const auto rows = work.exec_params(
        "SELECT " + callColumns() + " FROM calls WHERE site = $1 AND id = $2", site, id);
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
