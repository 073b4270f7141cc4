// SPDX-License-Identifier: Apache-2.0
#include "archive/accounts.h"
#include "shellrun.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

// Runs e1archive with the arguments (each quoted for the shell) and `input`
// on its standard input.
ShellRun e1archive(const std::vector<std::string> &arguments, const std::string &input = {})
{
    std::string command = "printf '%s' '" + input + "' | " E1ARCHIVE_PATH;
    for (const std::string &argument : arguments)
        command += " '" + argument + "'";
    return runShell(command + " 2>&1");
}

TEST(E1archive, AddsAUserWithThePasswordFromItsInput)
{
    TestDatabase database;
    const ShellRun run = e1archive(
        {"--database", database.connectionString(), "--add-user", "ana", "--role", "admin"},
        "s3nha\n");
    EXPECT_EQ(run.status, 0) << run.output;
    const auto user = database.archive().transact(
        [](pqxx::work &work) { return archive::userWithPassword(work, "ana", "s3nha"); });
    ASSERT_TRUE(user);
    EXPECT_EQ(user->role, archive::Role::Admin);
    const ShellRun again = e1archive(
        {"--database", database.connectionString(), "--add-user", "ana", "--role", "viewer"},
        "other\n");
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.output, "e1archive: there is already a user ana\n");
}

TEST(E1archive, RemovesAUser)
{
    TestDatabase database;
    e1archive({"--database", database.connectionString(), "--add-user", "ana", "--role", "viewer"},
              "s3nha\n");
    const ShellRun run =
        e1archive({"--database", database.connectionString(), "--remove-user", "ana"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(database.archive().transact(
        [](pqxx::work &work) { return archive::userWithPassword(work, "ana", "s3nha"); }));
}

TEST(E1archive, AddsASiteAndPrintsItsTokenOnce)
{
    TestDatabase database;
    const ShellRun run =
        e1archive({"--database", database.connectionString(), "--add-site", "Recife"});
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.output.size(), 65u) << run.output;
    const std::string token = run.output.substr(0, 64);
    EXPECT_EQ(database.archive().transact(
                  [&](pqxx::work &work) { return archive::siteWithToken(work, token); }),
              "Recife");
}

TEST(E1archive, ADatabaseThatCannotBeReachedIsReported)
{
    TestDatabase database;
    const ShellRun run =
        e1archive({"--database", database.connectionString() + "_missing", "--add-site", "Recife"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output.rfind("e1archive: ", 0), 0u) << run.output;
}

TEST(E1archive, BadArgumentsShowTheUsage)
{
    const ShellRun run = e1archive({"--database"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output.rfind("e1archive: --database needs a value\nUsage: e1archive", 0), 0u)
        << run.output;
}

} // namespace
