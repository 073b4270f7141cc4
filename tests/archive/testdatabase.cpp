// SPDX-License-Identifier: Apache-2.0
#include "testdatabase.h"

#include "archive/credentials.h"
#include "archive/schema.h"

#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace {
// Gives a test a PostgreSQL database of its own, named from the process id and a piece of a new
// secret. The constructor creates it empty and the destructor drops it. archive() opens it and
// brings its schema up to date on first use, then returns the same object; execute() runs SQL over
// a separate connection and does not need archive() to have been called.
std::string testServer()
{
    const char *server = std::getenv("E1ARCHIVE_TEST_SERVER");
    if (!server)
        throw std::runtime_error("E1ARCHIVE_TEST_SERVER names no PostgreSQL cluster; run the "
                                 "tests through ctest, which starts one");
    return server;
}
} // namespace

TestDatabase::TestDatabase()
    : server_(testServer()),
      name_("archive_test_" + std::to_string(::getpid()) + "_" + archive::newSecret().substr(0, 8)),
      connection_(server_ + " dbname=" + name_)
{
    archive::startSodium();
    pqxx::connection admin(server_ + " dbname=postgres");
    // CREATE DATABASE cannot run inside a transaction block, hence nontransaction.
    pqxx::nontransaction(admin).exec("CREATE DATABASE " + admin.quote_name(name_));
}

// A database that cannot be dropped goes with the cluster after the suite.
TestDatabase::~TestDatabase()
{
    // Left to member destruction, the archive would close only after this body, too late for the
    // drop.
    archive_.reset();
    try {
        pqxx::connection admin(server_ + " dbname=postgres");
        pqxx::nontransaction(admin).exec("DROP DATABASE " + admin.quote_name(name_) +
                                         " WITH (FORCE)");
    } catch (const std::exception &) {
    }
}

archive::Database &TestDatabase::archive()
{
    if (!archive_) {
        archive_ = std::make_unique<archive::Database>(connection_);
        archive_->transact([](pqxx::work &work) {
            archive::schema::bringUpToDate(work, archive::schema::upgrades());
        });
    }
    return *archive_;
}

void TestDatabase::execute(const std::string &sql)
{
    pqxx::connection connection(connection_);
    pqxx::work work(connection);
    work.exec(sql);
    // Without the commit, work's destructor would roll the statement back.
    work.commit();
}
