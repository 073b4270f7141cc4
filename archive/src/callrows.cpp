// SPDX-License-Identifier: Apache-2.0
#include "archive/callrows.h"

#include "archive/trafficrows.h"
#include "callrecord/utctime.h"
#include "callstore/columns.h"
#include "callstore/numbertrigrams.h"

#include <nlohmann/json.hpp>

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

// The inserted columns' names, a comma between two.
std::string insertedNames()
{
    std::string names;
    for (const Column &column : calls::kColumns)
        if (inserted(column))
            names += (names.empty() ? "" : ", ") + quotedName(column);
    return names;
}

// A batch is one JSON array of calls, each an object of the inserted
// columns, read as rows of `calls` by their names. The calls new to the
// archive by (site, id), whatever their start, are inserted and named.
std::string insertSql()
{
    const std::string names = insertedNames();
    return "INSERT INTO calls (" + names + ") SELECT " + names +
           " FROM json_populate_recordset(NULL::calls, $1) AS sent WHERE NOT EXISTS "
           "(SELECT 1 FROM calls WHERE calls.site = sent.site AND calls.id = sent.id) "
           "ON CONFLICT (site, id, start) DO NOTHING RETURNING id";
}

// The calls of the batch the archive held already change what a site may
// change after sending them; `excluded` is the call as sent again.
std::string resentSql()
{
    std::string resent;
    for (const Column &column : calls::kColumns)
        if (inserted(column) && column.changesAfterSending)
            resent += (resent.empty() ? "" : ", ") + resentValue(column);
    return "UPDATE calls SET " + resent + ", " + receivedWhenResent() +
           " FROM json_populate_recordset(NULL::calls, $1) AS excluded "
           "WHERE calls.site = excluded.site AND calls.id = excluded.id";
}

void appendJsonValue(std::string &text, const ColumnValue &value)
{
    if (const auto *number = std::get_if<std::int64_t>(&value))
        text += std::to_string(*number);
    else if (const auto *real = std::get_if<double>(&value))
        text += nlohmann::json(*real).dump();
    else if (const auto *string = std::get_if<std::string>(&value))
        text += nlohmann::json(*string).dump();
    else
        text += "null";
}

// The calls as one JSON array of objects of the inserted columns, written
// as text member by member, not built as JSON values first: a batch is a
// hundred objects of two dozen members each.
std::string rowsText(const std::vector<const calls::StoredCall *> &calls)
{
    static const std::vector<const Column *> columns = [] {
        std::vector<const Column *> all;
        for (const Column &column : calls::kColumns)
            if (inserted(column))
                all.push_back(&column);
        return all;
    }();
    std::string text = "[";
    for (const calls::StoredCall *stored : calls) {
        text += stored == calls.front() ? "{" : ",{";
        for (const Column *column : columns) {
            if (column != columns.front())
                text += ',';
            text += '"';
            text += column->name;
            text += "\":";
            appendJsonValue(text, column->get(*stored));
        }
        text += '}';
    }
    return text + ']';
}

// Stores the calls, no two of one id: those new to the archive in one
// statement, and those it held already (or another server stored
// meanwhile), if any, in one more. The trunks'
// traffic gains the calls inserted. Both are planned at each batch, not
// prepared: a plan made while the month's calls were few reads them all
// once they are many (PostgreSQL keeps a prepared statement's plan).
void insertCalls(pqxx::work &work, const std::vector<calls::StoredCall> &batch,
                 std::map<calls::TrafficPart, traffic::TrunkTraffic> &added)
{
    static const std::string insert = insertSql();
    static const std::string resent = resentSql();
    std::map<std::int64_t, const calls::StoredCall *> byKey;
    std::vector<const calls::StoredCall *> all;
    for (const calls::StoredCall &stored : batch) {
        byKey[stored.id] = &stored;
        all.push_back(&stored);
    }
    for (const auto &row : work.exec_params(insert, rowsText(all))) {
        const auto found = byKey.find(row[0].as<std::int64_t>());
        const calls::StoredCall &stored = *found->second;
        added[{{stored.site, stored.call.board}, stored.call.variant}].add(stored.call);
        byKey.erase(found);
    }
    if (byKey.empty())
        return;
    std::vector<const calls::StoredCall *> held;
    for (const auto &[key, stored] : byKey)
        held.push_back(stored);
    work.exec_params(resent, rowsText(held));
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
    // A statement may not change a row twice: a call that comes again in
    // the batch goes in a statement after its first, as though sent again,
    // and so on. A call sent again is counted once, when it was new.
    std::vector<std::vector<calls::StoredCall>> rounds;
    std::map<std::int64_t, std::size_t> seen;
    for (calls::StoredCall stored : sent) {
        stored.site = site;
        const std::size_t round = seen[stored.id]++;
        if (round == rounds.size())
            rounds.emplace_back();
        rounds[round].push_back(std::move(stored));
    }
    std::map<calls::TrafficPart, traffic::TrunkTraffic> added;
    for (const auto &batch : rounds)
        insertCalls(work, batch, added);
    addTraffic(work, added);
}

namespace {

// The search's statement, run as it is or after `prefix` (EXPLAIN).
pqxx::result runSearch(pqxx::work &work, const CallSearch &search, const std::string &prefix)
{
    static_assert(calls::kMostTrigramsAsked == 4, "a LIKE slot, $9 to $12, for each");
    const auto patterns = indexPatterns(work, search.number);
    // Each filter is a fixed fragment that a missing value ($n IS NULL)
    // turns off, so that one statement serves every search. strpos is no
    // index's: the whole part is checked on the index's candidates only.
    return work.exec_params(
        prefix + "SELECT " + callColumns() +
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
}

} // namespace

std::vector<ArchivedCall> searchCalls(pqxx::work &work, const CallSearch &search)
{
    const auto rows = runSearch(work, search, "");
    std::vector<ArchivedCall> found;
    found.reserve(rows.size());
    for (const auto &row : rows)
        found.push_back(readCall(row));
    return found;
}

std::string explainSearch(pqxx::work &work, const CallSearch &search)
{
    std::string plan;
    for (const auto &row : runSearch(work, search, "EXPLAIN (COSTS OFF) "))
        plan += row[0].as<std::string>() + '\n';
    return plan;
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
