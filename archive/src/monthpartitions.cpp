// SPDX-License-Identifier: Apache-2.0
#include "archive/monthpartitions.h"

#include "callrecord/utctime.h"

#include <cstdio>
#include <set>

namespace archive {

namespace {

// Any number that no other program takes as its advisory lock.
constexpr long long kPartitionLock = 0x6531706172746974;

// "2026-05" and the month after it.
std::string nextMonth(const std::string &month)
{
    int year = std::stoi(month.substr(0, 4));
    int number = std::stoi(month.substr(5, 2)) + 1;
    if (number > 12) {
        number = 1;
        ++year;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d", year, number);
    return text;
}

// A month's first instant as a call's start is written.
std::string monthStart(const std::string &month)
{
    return month + "-01T00:00:00.000Z";
}

MonthPartition partitionOf(const std::string &month)
{
    return {"calls_" + month.substr(0, 4) + '_' + month.substr(5, 2), monthStart(month),
            monthStart(nextMonth(month))};
}

// The month's partition, made beside the table and attached, so that only
// the default partition is locked whole meanwhile, not `calls`; the calls
// of its month that the default partition holds move into it first.
void makePartition(pqxx::work &work, const MonthPartition &partition)
{
    if (!work.exec_params("SELECT to_regclass($1)", partition.name)[0][0].is_null())
        return;
    const std::string name = work.quote_name(partition.name);
    const std::string from = work.quote(partition.from);
    const std::string to = work.quote(partition.to);
    work.exec("CREATE TABLE " + name + " (LIKE calls INCLUDING DEFAULTS INCLUDING CONSTRAINTS)");
    work.exec("WITH moved AS (DELETE FROM calls_default WHERE start >= " + from + " AND start < " +
              to + " RETURNING *) INSERT INTO " + name + " SELECT * FROM moved");
    work.exec("ALTER TABLE calls ATTACH PARTITION " + name + " FOR VALUES FROM (" + from +
              ") TO (" + to + ")");
}

// Each partition's index is named as the table's it belongs to, after its
// partition (calls_2026_05_numbers for calls_numbers), so that a plan
// names what it walks.
void nameIndexes(pqxx::work &work)
{
    for (const auto &row :
         work.exec("SELECT child.relname, partition.relname || substr(parent.relname, 6) "
                   "FROM pg_inherits JOIN pg_class child ON child.oid = pg_inherits.inhrelid "
                   "JOIN pg_class parent ON parent.oid = pg_inherits.inhparent "
                   "JOIN pg_index parent_index ON parent_index.indexrelid = parent.oid "
                   "JOIN pg_index child_index ON child_index.indexrelid = child.oid "
                   "JOIN pg_class partition ON partition.oid = child_index.indrelid "
                   "WHERE parent_index.indrelid = 'calls'::regclass "
                   "AND child.relname <> partition.relname || substr(parent.relname, 6)"))
        work.exec("ALTER INDEX " + work.quote_name(row[0].as<std::string>()) + " RENAME TO " +
                  work.quote_name(row[1].as<std::string>()));
}

} // namespace

void makeMonthPartitions(pqxx::work &work, calls::Time now)
{
    work.exec_params("SELECT pg_advisory_xact_lock($1)", kPartitionLock);
    std::set<std::string> months;
    std::string month = calls::formatUtc(now).substr(0, 7);
    for (int ahead = 0; ahead <= kMonthsAhead; ++ahead, month = nextMonth(month))
        months.insert(month);
    // A start of a year past 9999 (or before 0) has no month's partition.
    for (const auto &row : work.exec("SELECT DISTINCT left(start, 7) FROM calls_default "
                                     "WHERE start ~ '^[0-9]{4}-(0[1-9]|1[0-2])-'"))
        months.insert(row[0].as<std::string>());
    makePartitionsForMonths(work, std::vector<std::string>(months.begin(), months.end()));
    nameIndexes(work);
}

void makePartitionsForMonths(pqxx::work &work, const std::vector<std::string> &months)
{
    for (const std::string &month : months)
        makePartition(work, partitionOf(month));
}

std::vector<MonthPartition> monthPartitions(pqxx::work &work)
{
    std::vector<MonthPartition> found;
    for (const auto &row :
         work.exec("SELECT child.relname FROM pg_inherits "
                   "JOIN pg_class child ON child.oid = pg_inherits.inhrelid "
                   "WHERE pg_inherits.inhparent = 'calls'::regclass "
                   "AND child.relname ~ '^calls_[0-9]{4}_[0-9]{2}$' ORDER BY child.relname")) {
        const std::string name = row[0].as<std::string>();
        found.push_back(partitionOf(name.substr(6, 4) + '-' + name.substr(11, 2)));
    }
    return found;
}

} // namespace archive
