// SPDX-License-Identifier: Apache-2.0
#include "storefixture.h"

#include "schema.h"
#include "sqlite.h"

#include "callstore/callstore.h"

#include <gtest/gtest.h>

namespace calls {
namespace {

// Opens call store files of several ages and kinds, and checks which are created, upgraded in
// place or refused, and what the file holds afterwards. To get an old store, a test applies only
// the first few schema upgrades and inserts rows by plain SQL with that version's columns; opening
// it as a CallStore then runs the remaining upgrades. The version is SQLite's user_version, which
// equals the number of upgrades applied. Setup connections sit in their own blocks, so they are
// closed before the file is opened again.
int userVersion(const std::filesystem::path &file)
{
    sql::Database db(file, sql::Database::Open::ReadOnly);
    auto statement = db.prepare("PRAGMA user_version");
    statement.step();
    return static_cast<int>(statement.integer(0));
}

// The reason a store is refused, or "" when it opens.
std::string refusal(const std::filesystem::path &file, CallStore::OpenMode mode)
{
    try {
        CallStore store(file, mode);
        return {};
    } catch (const StoreError &error) {
        // The error must also name the file it is about. An exception of another type is not
        // caught here and fails the test.
        EXPECT_EQ(error.file(), file);
        return error.reason();
    }
}

class SchemaTest : public ::testing::Test
{
protected:
    test::TempFolder folder_;
    // Only the path is set here; each test makes the file it needs, or leaves it missing.
    std::filesystem::path file_ = folder_ / "Chamadas.db";
};

TEST_F(SchemaTest, AMissingFileBecomesAStoreOfTheCurrentVersion)
{
    {
        // Nothing is added to the store: opening and closing it must be enough to write the
        // schema.
        const CallStore made(file_, CallStore::OpenMode::CreateIfMissing);
    }
    EXPECT_EQ(userVersion(file_), CallStore::kSchemaVersion);
    // Ties the constant to the list of upgrades, so adding an upgrade without raising
    // kSchemaVersion fails here.
    EXPECT_EQ(static_cast<int>(schema::upgrades().size()), CallStore::kSchemaVersion);
}

TEST_F(SchemaTest, AnEmptyFileGetsTheSchema)
{
    // To SQLite a file of zero bytes is a valid database with no tables and user_version 0. It
    // exists, so MustExist is satisfied, and adding a call shows that the tables were made.
    test::writeFile(file_, "");
    CallStore store(file_, CallStore::OpenMode::MustExist);
    store.add("Matriz", test::answeredCall("2026-12-14T09:31:05Z", 1, "1155501234", "2000"));
    EXPECT_EQ(userVersion(file_), CallStore::kSchemaVersion);
}

TEST_F(SchemaTest, AMissingFileIsNotMadeUnlessAsked)
{
    EXPECT_EQ(refusal(file_, CallStore::OpenMode::MustExist), "no such file");
    EXPECT_EQ(refusal(file_, CallStore::OpenMode::ReadOnly), "no such file");
    // Checked after both attempts, since a refused open must not leave an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(file_));
}

TEST_F(SchemaTest, ReadOnlyLeavesAnEmptyFileAlone)
{
    test::writeFile(file_, "");
    // The same empty file becomes a store when it may be written; read-only, the schema cannot be
    // added, so it is refused.
    EXPECT_EQ(refusal(file_, CallStore::OpenMode::ReadOnly), "it is not a call store");
    EXPECT_EQ(std::filesystem::file_size(file_), 0u);
}

TEST_F(SchemaTest, ANewerStoreIsRefusedAndLeftAlone)
{
    {
        const CallStore made(file_, CallStore::OpenMode::CreateIfMissing);
    }
    const int newer = CallStore::kSchemaVersion + 1;
    {
        sql::Database db(file_, sql::Database::Open::ReadWrite);
        db.execute(("PRAGMA user_version = " + std::to_string(newer)).c_str());
    }
    // The modes that may write are tried as well, because they are the ones that could alter the
    // file.
    for (const auto mode : {CallStore::OpenMode::ReadOnly, CallStore::OpenMode::MustExist,
                            CallStore::OpenMode::CreateIfMissing})
        EXPECT_EQ(refusal(file_, mode), "it was written by a newer e1logger (schema version " +
                                            std::to_string(newer) + "; this one knows up to " +
                                            std::to_string(CallStore::kSchemaVersion) + ")");
    EXPECT_EQ(userVersion(file_), newer);
}

TEST_F(SchemaTest, AnotherDatabaseIsRefused)
{
    {
        sql::Database db(file_, sql::Database::Open::ReadWriteCreate);
        // This is a sound SQLite file whose user_version is still 0, the same as an empty file's.
        // The version alone cannot tell the two apart; the table that is already there has to.
        db.execute("CREATE TABLE invoices (id INTEGER PRIMARY KEY)");
    }
    EXPECT_EQ(refusal(file_, CallStore::OpenMode::CreateIfMissing), "it is not a call store");
}

TEST_F(SchemaTest, AFileThatIsNotSQLiteIsRefused)
{
    // The bytes lack SQLite's header, and the reason expected is SQLite's own message for that.
    test::writeFile(file_, std::string(4096, 'x'));
    EXPECT_EQ(refusal(file_, CallStore::OpenMode::CreateIfMissing), "file is not a database");
}

// A store of version 1, as the first e1logger wrote it.
void makeVersion1(const std::filesystem::path &file)
{
    sql::Database db(file, sql::Database::Open::ReadWriteCreate);
    // Stops after the first upgrade, which leaves user_version at 1. The last argument is false
    // because the file may be written; the read-only test passes true.
    schema::bringUpToDate(db, schema::upgrades().first(1), false);
}

// Version 1 kept `duration` in milliseconds; version 2 in seconds, and the
// call reads back the same.
TEST_F(SchemaTest, AVersion1StoreGetsItsDurationsInSeconds)
{
    makeVersion1(file_);
    {
        sql::Database db(file_, sql::Database::Open::ReadWrite);
        // The duration is the time from answer to end, 09:31:10.000 to 09:31:22.345, which is
        // 12345 ms. The column name "end" is quoted because it is an SQL keyword.
        db.execute(
            "INSERT INTO calls (id, site, board, port, channel, direction, start, answer, "
            "\"end\", duration, ani, ani_restricted, dnis, answered) VALUES (1, 'Matriz', 1, "
            "1, 1, 'incoming', '2026-12-14T09:31:05.000Z', '2026-12-14T09:31:10.000Z', "
            "'2026-12-14T09:31:22.345Z', 12345, '1155501234', 0, '2000', 1)");
    }
    {
        const CallStore store(file_, CallStore::OpenMode::MustExist);
        const auto stored = store.call(1);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->call.talkTime(), milliseconds(12345));
    }
    EXPECT_EQ(userVersion(file_), CallStore::kSchemaVersion);
    sql::Database db(file_, sql::Database::Open::ReadOnly);
    // Reads the raw column as well, to show that the stored unit changed: 12345 became 12.345.
    auto duration = db.prepare("SELECT duration FROM calls");
    ASSERT_TRUE(duration.step());
    EXPECT_DOUBLE_EQ(duration.real(0), 12.345);
}

// A store of version 2, before it was the outbox: its calls are kept and
// all wait to be sent, oldest first; none of its recordings goes before its
// call.
TEST_F(SchemaTest, AVersion2StoreKeepsItsCallsAllUnsent)
{
    {
        sql::Database db(file_, sql::Database::Open::ReadWriteCreate);
        schema::bringUpToDate(db, schema::upgrades().first(2), false);
        // The id comes first and the start and recording last, so that the two rows can share the
        // text of the columns between them.
        const std::string columns = "INSERT INTO calls (id, site, board, port, channel, "
                                    "direction, duration, ani, ani_restricted, dnis, answered, "
                                    "start, recording, recording_sha256) VALUES ";
        const std::string call = "'Matriz', 1, 1, 1, 'incoming', 0, '1155501234', 0, '2000', 0";
        // The later call is inserted first, so the order of insertion cannot give the oldest-first
        // order expected below. Its hash is 64 characters, the length of a SHA-256 in hexadecimal.
        db.execute((columns + "(2000, " + call + ", '2026-12-14T10:00:00.000Z', '10/b.wav', '" +
                    std::string(64, 'b') + "')")
                       .c_str());
        db.execute(
            (columns + "(1000, " + call + ", '2026-12-14T09:00:00.000Z', NULL, NULL)").c_str());
    }
    CallStore store(file_, CallStore::OpenMode::MustExist);
    EXPECT_EQ(userVersion(file_), CallStore::kSchemaVersion);
    const auto unsent = store.unsentCalls(100);
    ASSERT_EQ(unsent.size(), 2u);
    EXPECT_EQ(unsent[0].id, 1000);
    EXPECT_EQ(unsent[1].id, 2000);
    EXPECT_EQ(unsent[1].call.recording, "10/b.wav");
    // The version 2 row gave no metering pulses, and the upgraded call must read as 0.
    EXPECT_EQ(unsent[1].call.meteringPulses, 0);
    // Call 2000 has a recording, but it is held back while the call itself is unsent.
    EXPECT_TRUE(store.unsentRecordings(100).empty());
}

// A store of version 4, before a site kept what lets it lose nothing: its
// calls all still wait, none refused, none without a recording for a
// failure, and no capture or recording begun is known.
TEST_F(SchemaTest, AVersion4StoreKeepsItsOutbox)
{
    {
        sql::Database db(file_, sql::Database::Open::ReadWriteCreate);
        schema::bringUpToDate(db, schema::upgrades().first(4), false);
        // One call waits with `sent` NULL and the other has a time there, so the upgrade can be
        // seen to keep the two apart.
        db.execute("INSERT INTO calls (id, site, board, port, channel, direction, duration, ani, "
                   "ani_restricted, dnis, answered, start, recording, sent) VALUES "
                   "(1000, 'Matriz', 1, 1, 1, 'incoming', 0, '1155501234', 0, '2000', 0, "
                   "'2026-12-14T09:00:00.000Z', '09/a.wav', NULL), "
                   "(2000, 'Matriz', 1, 1, 1, 'incoming', 0, '1155501234', 0, '2000', 0, "
                   "'2026-12-14T10:00:00.000Z', NULL, '2026-12-14T11:00:00.000Z')");
    }
    CallStore store(file_, CallStore::OpenMode::MustExist);
    EXPECT_EQ(userVersion(file_), CallStore::kSchemaVersion);
    // Call 2000 was already sent and must not be queued again.
    EXPECT_EQ(store.unsentCount(), 1);
    EXPECT_EQ(store.unsentCalls(100).at(0).id, 1000);
    EXPECT_FALSE(store.captureResume("/srv/trunk1.e1cap"));
    EXPECT_TRUE(store.recordingsBegun("/srv/trunk1.e1cap").empty());
    EXPECT_TRUE(store.namesRecording("09/a.wav"));
    // A second, read-only connection looks at the columns directly while the store is still open.
    sql::Database db(file_, sql::Database::Open::ReadOnly);
    auto added = db.prepare("SELECT count(*) FROM calls WHERE refused IS NULL "
                            "AND recording_failure IS NULL");
    ASSERT_TRUE(added.step());
    // Both rows count, the sent one too: the upgrade must leave the two columns NULL in old calls.
    EXPECT_EQ(added.integer(0), 2);
}

// A store of version 6, before a site kept the deletions it carried out:
// it has carried out none, and its calls stay.
TEST_F(SchemaTest, AVersion6StoreHasCarriedOutNoDeletion)
{
    {
        sql::Database db(file_, sql::Database::Open::ReadWriteCreate);
        schema::bringUpToDate(db, schema::upgrades().first(6), false);
        db.execute("INSERT INTO calls (id, site, board, port, channel, direction, duration, ani, "
                   "ani_restricted, dnis, answered, start) VALUES (1000, 'Matriz', 1, 1, 1, "
                   "'incoming', 0, '1155501234', 0, '2000', 0, '2026-12-14T09:00:00.000Z')");
    }
    CallStore store(file_, CallStore::OpenMode::MustExist);
    EXPECT_EQ(userVersion(file_), CallStore::kSchemaVersion);
    // No deletion 1 was ever recorded, so it has no calls and is not confirmed; neither question
    // is an error.
    EXPECT_TRUE(store.callsDeletedBy(1).empty());
    EXPECT_FALSE(store.deletionConfirmed(1));
    // An empty filter matches every call, so the old one is found.
    EXPECT_EQ(store.search({}).size(), 1u);
}

// A store of version 7, before calls named their R2 variant: every call
// was numbered as Brazil's (the window's logger statuses, e1decode's
// default), and is read so; the deletions it carried out stay its own.
TEST_F(SchemaTest, AVersion7StoreHasEveryCallBrazils)
{
    {
        sql::Database db(file_, sql::Database::Open::ReadWriteCreate);
        schema::bringUpToDate(db, schema::upgrades().first(7), false);
        db.execute("INSERT INTO calls (id, site, board, port, channel, direction, duration, ani, "
                   "ani_restricted, dnis, result, answered, start) VALUES "
                   "(1000, 'Matriz', 0, 0, 1, 'incoming', 0, '1155501234', 0, '2000', 7, 0, "
                   "'2026-12-14T09:00:00.000Z')");
        db.execute("INSERT INTO deletions_carried_out (deletion) VALUES (3)");
        // Call 900 is not in `calls`: the record of a deletion has to stand without the call it
        // removed.
        db.execute("INSERT INTO deleted_calls (deletion, id, start) VALUES "
                   "(3, 900, '2026-12-13T09:00:00.000Z')");
    }
    const CallStore store(file_, CallStore::OpenMode::MustExist);
    EXPECT_EQ(userVersion(file_), CallStore::kSchemaVersion);
    const auto stored = store.call(1000);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->call.variant, "br");
    // The old `result` column is read back as the B signal, and its value must pass through the
    // upgrade unchanged.
    EXPECT_EQ(stored->call.bSignal, 7);
    const auto deleted = store.callsDeletedBy(3);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].id, 900);
    EXPECT_EQ(deleted[0].start, test::at("2026-12-13T09:00:00Z"));
}

// The upgrade machinery, with a second version made for the test: a file
// of version 1 is taken to 2 in place, its calls kept.
void addNotes(sql::Database &db)
{
    // SQLite adds a NOT NULL column only with a default that is not NULL, and the rows already
    // there read as that default.
    db.execute("ALTER TABLE calls ADD COLUMN notes TEXT NOT NULL DEFAULT ''");
}

TEST_F(SchemaTest, AnOlderStoreIsUpgradedKeepingItsCalls)
{
    makeVersion1(file_);
    {
        sql::Database db(file_, sql::Database::Open::ReadWrite);
        db.execute("INSERT INTO calls (id, site, board, port, channel, direction, start, "
                   "duration, ani, ani_restricted, dnis, answered) VALUES (1, 'Matriz', 1, 1, 1, "
                   "'incoming', '2026-12-14T09:31:05.000Z', 0, '1155501234', 0, '2000', 0)");
    }
    // A place in the list stands for a version: the first entry leads to 1 and addNotes to 2. The
    // file is at 1 already, so only addNotes should run. Running it again would fail on the
    // duplicate column, which is what the second bringUpToDate call would show.
    const std::vector<schema::Upgrade> twoVersions = {schema::upgrades()[0], addNotes};
    {
        sql::Database db(file_, sql::Database::Open::ReadWrite);
        schema::bringUpToDate(db, twoVersions, false);
        // The two aggregates come back in one row: the count shows that the call was kept, and the
        // minimum that it got the default note.
        auto notes = db.prepare("SELECT count(*), min(notes) FROM calls");
        ASSERT_TRUE(notes.step());
        EXPECT_EQ(notes.integer(0), 1);
        EXPECT_EQ(notes.text(1), "");
        // Already current: nothing runs again.
        schema::bringUpToDate(db, twoVersions, false);
    }
    // The file ends at the length of the list it was given, whatever kSchemaVersion is.
    EXPECT_EQ(userVersion(file_), 2);
}

TEST_F(SchemaTest, AnOlderStoreOpenedReadOnlyIsRefused)
{
    makeVersion1(file_);
    const std::vector<schema::Upgrade> twoVersions = {schema::upgrades()[0], addNotes};
    sql::Database db(file_, sql::Database::Open::ReadOnly);
    // The file is one version behind and may not be written, so it is refused and not read with
    // the old schema.
    EXPECT_THROW(schema::bringUpToDate(db, twoVersions, true), schema::Refused);
}

TEST_F(SchemaTest, AnUpgradeThatFailsLeavesTheOldVersion)
{
    makeVersion1(file_);
    // The first statement succeeds and the second fails, so the test covers an upgrade that breaks
    // off halfway with a change already made.
    const auto failing = [](sql::Database &db) {
        db.execute("ALTER TABLE calls ADD COLUMN notes TEXT");
        db.execute("ALTER TABLE no_such_table ADD COLUMN x TEXT");
    };
    const std::vector<schema::Upgrade> twoVersions = {schema::upgrades()[0], failing};
    {
        sql::Database db(file_, sql::Database::Open::ReadWrite);
        EXPECT_THROW(schema::bringUpToDate(db, twoVersions, false), sql::Error);
    }
    // The version must not move unless the whole upgrade succeeds, or the next open would skip the
    // part that failed.
    EXPECT_EQ(userVersion(file_), 1);
    sql::Database db(file_, sql::Database::Open::ReadOnly);
    // Preparing a query already looks up its columns, so it throws without a step if the first
    // statement's column was rolled back.
    EXPECT_THROW(db.prepare("SELECT notes FROM calls"), sql::Error);
}

} // namespace
} // namespace calls
