// SPDX-License-Identifier: Apache-2.0
#include "alarmrows.h"

#include "callrecord/utctime.h"

#include <stdexcept>

namespace calls::detail {

namespace {

using livestate::AlarmInterval;
using livestate::ErrorCounts;

// Keeps alarm intervals and quarter-hour error counts in two tables and runs the outbox of both. A
// write inserts a row or updates the one with the same key; an update raises `revision` and clears
// `sent`, which puts the row back in the outbox. A sender reads the unsent rows and hands them
// back to the mark functions, which compare the revision read with the one stored. The queries by
// site, trunk and time share `conditions` and `bindQuery`, whose parameter numbers must agree, and
// the column lists must keep the order in which the row readers count.
constexpr const char *kAlarmColumns = R"(id, site, trunk, span, kind, start, "end", revision)";
constexpr const char *kCountColumns =
    "id, site, trunk, span, quarter, crc_errors, slips, errored_seconds, "
    "severely_errored_seconds, unavailable_seconds, revision";

// Odd text in a row does not fail the listing: an unknown kind reads as LossOfSignal, an
// unreadable start as 0.
StoredAlarm alarmOf(const sql::Statement &row)
{
    StoredAlarm alarm;
    alarm.id = row.integer(0);
    alarm.site = row.text(1);
    alarm.interval.trunk = static_cast<int>(row.integer(2));
    alarm.interval.span = static_cast<int>(row.integer(3));
    alarm.interval.kind =
        livestate::alarmNamed(row.text(4)).value_or(livestate::AlarmKind::LossOfSignal);
    alarm.interval.start = parseUtc(row.text(5)).value_or(0);
    // A NULL end leaves the interval without one: the alarm is still open.
    if (const auto end = row.optionalText(6))
        alarm.interval.end = parseUtc(*end);
    alarm.revision = row.integer(7);
    return alarm;
}

StoredErrorCounts countsOf(const sql::Statement &row)
{
    StoredErrorCounts stored;
    stored.id = row.integer(0);
    stored.site = row.text(1);
    ErrorCounts &counts = stored.counts;
    counts.trunk = static_cast<int>(row.integer(2));
    counts.span = static_cast<int>(row.integer(3));
    counts.quarter = parseUtc(row.text(4)).value_or(0);
    counts.crcErrors = row.integer(5);
    counts.slips = row.integer(6);
    counts.erroredSeconds = row.integer(7);
    counts.severelyErroredSeconds = row.integer(8);
    counts.unavailableSeconds = row.integer(9);
    stored.revision = row.integer(10);
    return stored;
}

// Every row the statement gives, each read by `read`.
template <typename Read> auto everyRow(sql::Statement &statement, Read read)
{
    // The element type is whatever `read` returns, so one loop serves both tables.
    std::vector<decltype(read(statement))> found;
    while (statement.step())
        found.push_back(read(statement));
    return found;
}

// Trunks count from 0, spans are 1 or 2. Both keep functions call this before any SQL: trunk 3
// with span 0 throws and leaves the table as it was.
void checkSpan(int trunk, int span)
{
    if (trunk < 0 || span < 1 || span > 2)
        throw std::invalid_argument("trunk " + std::to_string(trunk) + " has no span " +
                                    std::to_string(span));
}

// The query's conditions on the column of time `at`, bound from ?1 on.
std::string conditions(const AlarmQuery &query, const char *at, bool openCounts)
{
    // A condition that is true for every row, so that each of the others can be appended with AND,
    // whichever are set.
    std::string where = " WHERE 1";
    if (query.site)
        where += " AND site = ?1";
    if (query.trunk)
        where += " AND trunk = ?2";
    // With `openCounts` an interval counts while it reaches into the time asked for: one from
    // 09:50 to 10:05 is found from 10:00 on. For an open one, coalesce puts the bound itself in
    // place of the missing end, so it passes. Without it the row's own time must be at or after
    // the bound.
    if (query.from)
        where += openCounts ? std::string(R"( AND (coalesce("end", ?3) >= ?3))")
                            : std::string(" AND ") + at + " >= ?3";
    // The upper bound is exclusive and looks at the beginning: an alarm that starts exactly at
    // `to` is left out.
    if (query.to)
        where += std::string(" AND ") + at + " < ?4";
    return where;
}

// Binds a number just where `conditions` wrote it. The numbers are fixed, so a condition left out
// does not shift the others, and the limit stays ?5.
void bindQuery(sql::Statement &statement, const AlarmQuery &query)
{
    if (query.site)
        statement.bind(1, *query.site);
    if (query.trunk)
        statement.bind(2, *query.trunk);
    if (query.from)
        statement.bind(3, formatUtc(*query.from));
    if (query.to)
        statement.bind(4, formatUtc(*query.to));
    statement.bind(5, static_cast<std::int64_t>(query.limit));
}

} // namespace

// The key includes the start, so the report of an alarm's end finds the row its beginning made:
// 10:00 without an end inserts it, 10:00 with end 10:05 updates it.
void keepAlarm(sql::Database &db, std::string_view site, const AlarmInterval &interval)
{
    checkSpan(interval.trunk, interval.span);
    // IS NOT compares NULLs as values. A repeated report changes nothing and is not sent again,
    // while an end replacing NULL is seen as a change; with <> that comparison would give NULL and
    // the end would be lost.
    auto statement = db.prepare(
        R"(INSERT INTO alarms (site, trunk, span, kind, start, "end") VALUES (?1, ?2, ?3, ?4, ?5, ?6)
ON CONFLICT (site, trunk, span, kind, start) DO UPDATE SET "end" = excluded."end",
    revision = revision + 1, sent = NULL
WHERE "end" IS NOT excluded."end")");
    statement.bind(1, site)
        .bind(2, interval.trunk)
        .bind(3, interval.span)
        .bind(4, livestate::alarmName(interval.kind))
        .bind(5, formatUtc(interval.start));
    if (interval.end)
        statement.bind(6, formatUtc(*interval.end));
    else
        statement.bindNull(6);
    statement.step();
}

// New counts for a quarter replace the old ones, they are not added to them. Even equal counts
// raise the revision and go out again.
void keepErrorCounts(sql::Database &db, std::string_view site, const ErrorCounts &counts)
{
    checkSpan(counts.trunk, counts.span);
    auto statement = db.prepare(
        R"(INSERT INTO error_counts (site, trunk, span, quarter, crc_errors, slips, errored_seconds,
    severely_errored_seconds, unavailable_seconds) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)
ON CONFLICT (site, trunk, span, quarter) DO UPDATE SET crc_errors = excluded.crc_errors,
    slips = excluded.slips, errored_seconds = excluded.errored_seconds,
    severely_errored_seconds = excluded.severely_errored_seconds,
    unavailable_seconds = excluded.unavailable_seconds, revision = revision + 1, sent = NULL)");
    statement.bind(1, site)
        .bind(2, counts.trunk)
        .bind(3, counts.span)
        .bind(4, formatUtc(counts.quarter))
        .bind(5, counts.crcErrors)
        .bind(6, counts.slips)
        .bind(7, counts.erroredSeconds)
        .bind(8, counts.severelyErroredSeconds)
        .bind(9, counts.unavailableSeconds);
    statement.step();
}

// Closes the trunk's open alarms of both spans and returns how many. An end is not put before its
// start: one begun at 10:00 and closed at 09:59 ends at 10:00.
std::int64_t closeOpenAlarms(sql::Database &db, std::string_view site, int trunk, Time at)
{
    auto statement = db.prepare(
        R"(UPDATE alarms SET "end" = max(start, ?3), revision = revision + 1, sent = NULL
WHERE site = ?1 AND trunk = ?2 AND "end" IS NULL)");
    statement.bind(1, site).bind(2, trunk).bind(3, formatUtc(at));
    statement.step();
    return db.changes();
}

// The id settles the order of alarms that began at the same moment.
std::vector<StoredAlarm> alarms(sql::Database &db, const AlarmQuery &query)
{
    auto statement =
        db.prepare(std::string("SELECT ") + kAlarmColumns + " FROM alarms" +
                   conditions(query, "start", true) + " ORDER BY start DESC, id DESC LIMIT ?5");
    bindQuery(statement, query);
    return everyRow(statement, alarmOf);
}

std::vector<StoredErrorCounts> errorCounts(sql::Database &db, const AlarmQuery &query)
{
    auto statement = db.prepare(std::string("SELECT ") + kCountColumns + " FROM error_counts" +
                                conditions(query, "quarter", false) +
                                " ORDER BY quarter DESC, trunk, span LIMIT ?5");
    bindQuery(statement, query);
    return everyRow(statement, countsOf);
}

// INDEXED BY makes SQLite refuse the statement, instead of scanning the table, when the index
// cannot serve it.
std::vector<StoredAlarm> unsentAlarms(sql::Database &db, std::size_t limit)
{
    auto statement = db.prepare(std::string("SELECT ") + kAlarmColumns +
                                " FROM alarms INDEXED BY alarms_unsent WHERE sent IS NULL "
                                "ORDER BY id LIMIT ?1");
    statement.bind(1, static_cast<std::int64_t>(limit));
    return everyRow(statement, alarmOf);
}

std::vector<StoredErrorCounts> unsentErrorCounts(sql::Database &db, std::size_t limit)
{
    auto statement = db.prepare(std::string("SELECT ") + kCountColumns +
                                " FROM error_counts INDEXED BY error_counts_unsent "
                                "WHERE sent IS NULL ORDER BY id LIMIT ?1");
    statement.bind(1, static_cast<std::int64_t>(limit));
    return everyRow(statement, countsOf);
}

namespace {

// A row that changed after it was read stays unsent: read at revision 4 and updated to 5
// meanwhile, it does not match here and goes out again. The table's name is pasted into the SQL,
// as SQLite binds values only, so it must come from the code.
template <typename Stored>
std::int64_t markSent(sql::Database &db, const char *table, const std::vector<Stored> &sent,
                      Time when)
{
    auto statement = db.prepare(std::string("UPDATE ") + table +
                                " SET sent = ?3 WHERE id = ?1 AND revision = ?2");
    const std::string at = formatUtc(when);
    std::int64_t marked = 0;
    for (const Stored &row : sent) {
        // A statement that has been stepped must be reset before SQLite takes new bindings.
        statement.reset();
        statement.bind(1, row.id).bind(2, row.revision).bind(3, at);
        statement.step();
        marked += db.changes();
    }
    return marked;
}

} // namespace

// A result below `sent.size()` means that some rows changed meanwhile or are gone.
std::int64_t markAlarmsSent(sql::Database &db, const std::vector<StoredAlarm> &sent, Time when)
{
    return markSent(db, "alarms", sent, when);
}

std::int64_t markErrorCountsSent(sql::Database &db, const std::vector<StoredErrorCounts> &sent,
                                 Time when)
{
    return markSent(db, "error_counts", sent, when);
}

} // namespace calls::detail
