// SPDX-License-Identifier: Apache-2.0
#include "archive/schema.h"

#include "testdatabase.h"

#include "callstore/columns.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using archive::schema::bringUpToDate;
using archive::schema::Refused;
using archive::schema::Upgrade;

// Reads through a connection of its own, so it sees only what an earlier upgrade committed, not
// work that was rolled back.
int versionOf(TestDatabase &database)
{
    pqxx::connection connection(database.connectionString());
    pqxx::work work(connection);
    return archive::schema::version(work);
}

// Runs all the steps in one transaction. When bringUpToDate() throws, commit() is not reached and
// destroying `work` rolls everything back, which the tests of refusals rely on.
void upgrade(TestDatabase &database, std::span<const Upgrade> steps)
{
    pqxx::connection connection(database.connectionString());
    pqxx::work work(connection);
    bringUpToDate(work, steps);
    work.commit();
}

// A later version, as the next engineer adds one.
void addNotes(pqxx::work &work)
{
    work.exec("ALTER TABLE calls ADD COLUMN notes text");
}

TEST(ArchiveSchema, AnEmptyDatabaseBecomesAnArchiveOfTheCurrentVersion)
{
    TestDatabase database;
    EXPECT_EQ(versionOf(database), 0);
    upgrade(database, archive::schema::upgrades());
    // The version is the number of steps applied: with three steps, an empty database would go
    // from 0 to 3.
    EXPECT_EQ(versionOf(database), static_cast<int>(archive::schema::upgrades().size()));
    // Run for its column names, not its rows: PostgreSQL rejects a query that names a column the
    // table lacks, even when the table is empty.
    database.execute("SELECT archive_id, id, site, board, port, channel, direction, start, answer, "
                     "\"end\", duration, ani, ani_restricted, dnis, category, result, answered, "
                     "recording, recording_sha256, recording_removed FROM calls");
}

TEST(ArchiveSchema, AnArchiveOfTheCurrentVersionIsLeftAsItIs)
{
    TestDatabase database;
    upgrade(database, archive::schema::upgrades());
    // A marker row: had the second upgrade made the tables anew, the count below would be 0.
    database.execute("INSERT INTO sites VALUES ('kept', 'hash')");
    upgrade(database, archive::schema::upgrades());
    pqxx::connection connection(database.connectionString());
    pqxx::work work(connection);
    EXPECT_EQ(work.exec("SELECT count(*) FROM sites")[0][0].as<int>(), 1);
}

TEST(ArchiveSchema, ANewVersionRunsOnlyItsOwnStep)
{
    TestDatabase database;
    upgrade(database, archive::schema::upgrades());
    // Works on a copy of the real steps, so that the added one makes a version just one above the
    // current, and the database is already at that current version when the longer list runs.
    std::vector<Upgrade> steps(archive::schema::upgrades().begin(),
                               archive::schema::upgrades().end());
    steps.push_back(addNotes);
    upgrade(database, steps);
    EXPECT_EQ(versionOf(database), static_cast<int>(steps.size()));
    database.execute("SELECT notes FROM calls");
}

TEST(ArchiveSchema, AnArchiveOfANewerVersionIsRefused)
{
    TestDatabase database;
    std::vector<Upgrade> steps(archive::schema::upgrades().begin(),
                               archive::schema::upgrades().end());
    steps.push_back(addNotes);
    upgrade(database, steps);
    // The database now counts one step more than the list given here, as when an older program
    // opens an archive that a newer one upgraded.
    EXPECT_THROW(upgrade(database, archive::schema::upgrades()), Refused);
}

TEST(ArchiveSchema, ADatabaseOfSomethingElseIsRefusedAndLeftAlone)
{
    TestDatabase database;
    database.execute("CREATE TABLE invoices (id integer)");
    EXPECT_THROW(upgrade(database, archive::schema::upgrades()), Refused);
    // An empty database also reads as version 0, so the number alone cannot tell the two apart: it
    // is the table already there that must cause the refusal.
    EXPECT_EQ(versionOf(database), 0);
}

// The search by a part of a number reads the trigram index of each month's
// partition, not the table.
TEST(ArchiveSchema, APartOfANumberIsSearchedThroughTheTrigramIndex)
{
    TestDatabase database;
    upgrade(database, archive::schema::upgrades());
    pqxx::connection connection(database.connectionString());
    pqxx::work work(connection);
    // On an empty table the planner would favour a sequential scan whatever indexes exist. This
    // setting makes such scans very costly but does not forbid them, so one still shows in the
    // plan if no index fits the condition.
    work.exec("SET enable_seqscan = off");
    std::string plan;
    // EXPLAIN returns the plan one line per row, joined here to be searched as one text.
    // PostgreSQL uses an index on an expression only when the query has the same expression, so
    // the concatenation must stay as the index has it.
    for (const auto &row : work.exec("EXPLAIN SELECT archive_id FROM calls "
                                     "WHERE (ani || ' ' || dnis) LIKE '%4321%'"))
        plan += row[0].as<std::string>() + '\n';
    EXPECT_EQ(plan.find("Seq Scan"), std::string::npos) << plan;
    EXPECT_NE(plan.find("Bitmap Index Scan on calls_default_numbers"), std::string::npos) << plan;
}

// The store's table of columns describes the archive's calls as the
// upgrades make them: no column more or less, each of its type.
TEST(ArchiveSchema, TheCallsAreTheColumnsOfTheStoresTable)
{
    TestDatabase database;
    upgrade(database, archive::schema::upgrades());
    pqxx::connection connection(database.connectionString());
    pqxx::work work(connection);
    // Both sides are maps keyed by column name, so the order of the columns does not matter, only
    // their names and types.
    std::map<std::string, std::string> schema;
    for (const auto &row :
         work.exec("SELECT column_name, data_type FROM information_schema.columns "
                   "WHERE table_schema = current_schema() "
                   "AND table_name = 'calls'"))
        schema.emplace(row[0].as<std::string>(), row[1].as<std::string>());
    std::map<std::string, std::string> columns;
    for (const calls::Column &column : calls::kColumns)
        if (calls::inArchive(column))
            columns.emplace(column.name, column.postgresType);
    EXPECT_EQ(schema, columns);
}

} // namespace
