// SPDX-License-Identifier: Apache-2.0
#include "archive/accounts.h"

#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

using archive::AccountError;
using archive::Role;

// Checks the archive's users and sites against a database that each test gets anew with its
// fixture. Every step runs in a transaction of its own through transact(), so a later step sees
// only what an earlier one left in the database, and a refused step is expected to throw
// AccountError out of its transaction. Where the functions cannot show what was stored, column()
// reads it with plain SQL.
class Accounts : public ::testing::Test
{
protected:
    template <typename Work> auto transact(Work &&work)
    {
        return database_.archive().transact(std::forward<Work>(work));
    }
    std::string column(const std::string &sql)
    {
        // Takes the first column of the first row as text, so counts are compared as strings such
        // as "0"; the query must return a row.
        return transact([&](pqxx::work &work) { return work.exec(sql)[0][0].as<std::string>(); });
    }

    TestDatabase database_;
};

TEST_F(Accounts, AUserSignsInWithTheirPasswordOnly)
{
    transact([](pqxx::work &work) { archive::addUser(work, {"ana", Role::Admin}, "s3nha"); });
    const auto user =
        transact([](pqxx::work &work) { return archive::userWithPassword(work, "ana", "s3nha"); });
    ASSERT_TRUE(user);
    EXPECT_EQ(user->name, "ana");
    EXPECT_EQ(user->role, Role::Admin);
    // Near misses of s3nha: another case, a prefix, nothing at all, and a trailing space that must
    // not be trimmed away.
    for (const char *wrong : {"S3nha", "s3nh", "", "s3nha "})
        EXPECT_FALSE(transact([&](pqxx::work &work) {
            return archive::userWithPassword(work, "ana", wrong);
        })) << wrong;
    // The right password under a name that was never added gives no user, rather than an error.
    EXPECT_FALSE(
        transact([](pqxx::work &work) { return archive::userWithPassword(work, "bia", "s3nha"); }));
}

TEST_F(Accounts, APasswordIsKeptAsAnArgon2idHash)
{
    transact([](pqxx::work &work) { archive::addUser(work, {"ana", Role::Viewer}, "s3nha"); });
    const std::string hash = column("SELECT password_hash FROM users");
    // rfind() with position 0 can match only at the start, so this checks the prefix of the hash.
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
    EXPECT_EQ(hash.find("s3nha"), std::string::npos);
}

TEST_F(Accounts, AUserNameIsTakenOnce)
{
    transact([](pqxx::work &work) { archive::addUser(work, {"ana", Role::Viewer}, "a"); });
    EXPECT_THROW(transact([](pqxx::work &work) {
                     archive::addUser(work, {"ana", Role::Admin}, "b");
                 }),
                 AccountError);
    // The refused second add asked for Admin; the role still being viewer shows that it did not
    // overwrite the first user.
    EXPECT_EQ(column("SELECT role FROM users WHERE name = 'ana'"), "viewer");
}

TEST_F(Accounts, NamesAndPasswordsThatCannotBeAreRefused)
{
    // An empty name, one of 65 characters and one with a line break inside.
    for (const std::string &name : {std::string(), std::string(65, 'a'), std::string("a\nb")})
        EXPECT_THROW(transact([&](pqxx::work &work) {
                         archive::addUser(work, {name, Role::Viewer}, "pw");
                     }),
                     AccountError)
            << name;
    EXPECT_THROW(transact([](pqxx::work &work) {
                     archive::addUser(work, {"ana", Role::Viewer}, "");
                 }),
                 AccountError);
}

TEST_F(Accounts, ARemovedUserCannotSignIn)
{
    transact([](pqxx::work &work) { archive::addUser(work, {"ana", Role::Viewer}, "pw"); });
    transact([](pqxx::work &work) { archive::removeUser(work, "ana"); });
    EXPECT_FALSE(
        transact([](pqxx::work &work) { return archive::userWithPassword(work, "ana", "pw"); }));
    // Removing a name that is no longer there is an error, not a silent success.
    EXPECT_THROW(transact([](pqxx::work &work) { archive::removeUser(work, "ana"); }),
                 AccountError);
}

TEST_F(Accounts, ASiteIsKnownByItsTokenWhichIsKeptOnlyAsAHash)
{
    const std::string token =
        transact([](pqxx::work &work) { return archive::addSite(work, "Recife"); });
    const std::string other =
        transact([](pqxx::work &work) { return archive::addSite(work, "Natal"); });
    EXPECT_EQ(token.size(), 64u);
    EXPECT_NE(token, other);
    EXPECT_EQ(transact([&](pqxx::work &work) { return archive::siteWithToken(work, token); }),
              "Recife");
    EXPECT_EQ(transact([&](pqxx::work &work) { return archive::siteWithToken(work, other); }),
              "Natal");
    // A token of the right length that differs at its last character must match no site.
    EXPECT_FALSE(transact(
        [&](pqxx::work &work) { return archive::siteWithToken(work, token.substr(0, 63) + "x"); }));
    EXPECT_FALSE(transact([](pqxx::work &work) { return archive::siteWithToken(work, ""); }));
    // The column is searched for the token itself: no row may hold it in the clear.
    EXPECT_EQ(column("SELECT count(*) FROM sites WHERE token_sha256 = '" + token + "'"), "0");
    EXPECT_THROW(transact([](pqxx::work &work) { archive::addSite(work, "Recife"); }),
                 AccountError);
}

} // namespace
