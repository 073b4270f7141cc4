// SPDX-License-Identifier: Apache-2.0
// The connections the archive keeps for the next requests may have ended
// meanwhile (PostgreSQL restarted, an administrator ended them): the next
// units of work still run.
#include "serverfixture.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Ends every connection to the database but the one that asks.
void endTheArchivesConnections(TestDatabase &database)
{
    database.execute("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                     "WHERE datname = current_database() AND pid <> pg_backend_pid()");
}

// Runs `depth` units of work one inside the other, so that as many
// connections are open at once, and then kept.
void fillThePool(archive::Database &archive, int depth)
{
    std::function<void(int)> nest = [&](int left) {
        archive.transact([&](pqxx::work &work) {
            work.exec("SELECT 1");
            if (left > 1)
                nest(left - 1);
        });
    };
    nest(depth);
}

TEST(ArchiveDatabase, KeptConnectionsThatEndedAreOpenedAgain)
{
    TestDatabase database;
    archive::Database &archive = database.archive();
    fillThePool(archive, 8);
    endTheArchivesConnections(database);
    for (int i = 0; i < 10; ++i)
        EXPECT_NO_THROW(archive.transact([](pqxx::work &work) { work.exec("SELECT 1"); })) << i;
}

// An error of the work itself is the caller's, once: it is not run again.
TEST(ArchiveDatabase, AFailingUnitOfWorkIsNotRunTwice)
{
    TestDatabase database;
    archive::Database &archive = database.archive();
    int runs = 0;
    EXPECT_THROW(archive.transact([&](pqxx::work &work) {
        ++runs;
        work.exec("SELECT no_such_column FROM no_such_table");
    }),
                 pqxx::sql_error);
    EXPECT_EQ(runs, 1);
}

class ArchiveRestart : public ServerFixture
{
};

TEST_F(ArchiveRestart, EachRequestIsAnsweredAfterTheConnectionsEnded)
{
    const auto viewer = signIn("vera", archive::Role::Viewer);
    fillThePool(database_.archive(), 8);
    endTheArchivesConnections(database_);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(client().Get("/api/me", viewer)->status, 200) << i;
}

} // namespace
