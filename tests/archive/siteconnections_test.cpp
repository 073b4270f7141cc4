// SPDX-License-Identifier: Apache-2.0
// The sites' requests have database connections of their own: sites that
// wait for the database wait in their own queue, and a user's search goes
// past them.
#include "samplecalls.h"
#include "serverfixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

class SiteConnections : public ServerFixture
{
protected:
    void SetUp() override
    {
        settings_.siteConnections = 1;
        ServerFixture::SetUp();
    }
    // The answer's status; -1 for none (the client gave up waiting).
    static int statusOf(const httplib::Result &result) { return result ? result->status : -1; }
    // The statements waiting for a lock, the test's own apart.
    int waitingForLocks() { return count("SELECT count(*) FROM pg_locks WHERE NOT granted"); }
    // Waits until `reached` holds; false after 10 s.
    template <typename Condition> static bool await(Condition reached)
    {
        for (int tries = 0; tries < 1000; ++tries) {
            if (reached())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

TEST_F(SiteConnections, SitesWaitingForTheDatabaseHoldUpNoUsersSearch)
{
    const auto ana = signIn("ana", archive::Role::Viewer);
    const auto recife = addSite("Recife");
    const auto natal = addSite("Natal");
    // Writes to the calls wait while the test holds this lock; reads go on.
    pqxx::connection holder(database_.connectionString());
    pqxx::work held(holder);
    held.exec("LOCK TABLE calls IN EXCLUSIVE MODE");
    auto first = std::async(std::launch::async, [&] {
        return statusOf(sendCalls(recife, {sampleCall("2026-12-14T09:31:05.120Z", "811", "812")}));
    });
    ASSERT_TRUE(await([&] { return waitingForLocks() == 1; }));
    auto second = std::async(std::launch::async, [&] {
        return statusOf(sendCalls(natal, {sampleCall("2026-12-14T09:32:05.120Z", "841", "842")}));
    });
    // The second site's request has reached the server and waits for the
    // sites' one connection, which the first holds, waiting in PostgreSQL.
    ASSERT_TRUE(await([&] { return server().sitesWaitingForTheDatabase() == 1; }));
    EXPECT_EQ(waitingForLocks(), 1);
    const auto search = client().Get("/api/calls", ana);
    ASSERT_TRUE(search);
    EXPECT_EQ(search->status, 200);
    // The second site still waits for the sites' one connection, not in
    // PostgreSQL.
    EXPECT_EQ(server().sitesWaitingForTheDatabase(), 1U);
    EXPECT_EQ(second.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    EXPECT_EQ(waitingForLocks(), 1);
    held.commit();
    EXPECT_EQ(first.get(), 200);
    EXPECT_EQ(second.get(), 200);
    EXPECT_EQ(count("SELECT count(*) FROM calls"), 2);
}

} // namespace
