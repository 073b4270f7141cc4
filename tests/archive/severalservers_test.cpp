// SPDX-License-Identifier: Apache-2.0
// Two e1archive processes over one database behind the docs' nginx: a user
// signed in through one goes on through the other, failed logins count on
// both, and a site's sending goes on when one is killed: every call and
// recording arrives once, with its hash. The recordings are in a folder
// both servers share here; in production, the object store.
#include "archiveprocess.h"
#include "nginxfront.h"
#include "samplecalls.h"
#include "testdatabase.h"

#include "archive/accounts.h"
#include "archive/credentials.h"
#include "archive/recordingstore.h"
#include "calljson/calljson.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

// Runs real server processes against one test database and one recordings folder, and talks to
// them over HTTP. Set-up writes the user and the site straight into the database, starts both
// servers, and then the front, which needs their ports. A test calls a server at its own port when
// it matters which one answers, and otherwise goes through the front. What arrived is checked from
// behind the servers, by SQL and by opening the recordings in the folder.
class SeveralServers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(recordings_);
        database_.archive().transact([](pqxx::work &work) {
            archive::addUser(work, {"ana", archive::Role::Viewer, {}}, "ana-password-longa");
        });
        // The token addSite returns is kept, since the requests under /api/sites carry it as their
        // bearer token.
        token_ = database_.archive().transact(
            [](pqxx::work &work) { return archive::addSite(work, "Recife"); });
        one_ = std::make_unique<ArchiveProcess>(E1ARCHIVE_PATH, database_.connectionString(),
                                                recordings_);
        other_ = std::make_unique<ArchiveProcess>(E1ARCHIVE_PATH, database_.connectionString(),
                                                  recordings_);
        // A failed assertion here skips the test's body, but TearDown still runs and may meet
        // pointers not yet set.
        ASSERT_TRUE(one_->listening());
        ASSERT_TRUE(other_->listening());
        front_ = std::make_unique<NginxFront>(recordings_.string() + "-front",
                                              std::vector<int>{one_->port(), other_->port()});
        ASSERT_EQ(front_->failure(), "");
    }
    void TearDown() override
    {
        // The front goes before the servers it forwards to, and the folders go after the processes
        // that use them. reset() on an empty pointer does nothing, so a set-up that stopped
        // half-way is cleared too.
        front_.reset();
        one_.reset();
        other_.reset();
        std::filesystem::remove_all(recordings_.string() + "-front");
        std::filesystem::remove_all(recordings_);
    }
    std::unique_ptr<httplib::SSLClient> front() const
    {
        auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", front_->port());
        client->enable_server_certificate_verification(false);
        return client;
    }
    // Takes the first column of the first row as an integer, so the statement must give a row, as
    // a count(*) does.
    int count(const std::string &sql)
    {
        return database_.archive().transact(
            [&](pqxx::work &work) { return work.exec(sql)[0][0].as<int>(); });
    }

    TestDatabase database_;
    // The fresh secret in the name keeps runs at the same time out of one another's folders.
    std::filesystem::path recordings_ =
        std::filesystem::temp_directory_path() / ("e1archive-servers-" + archive::newSecret());
    std::string token_;
    std::unique_ptr<ArchiveProcess> one_;
    std::unique_ptr<ArchiveProcess> other_;
    std::unique_ptr<NginxFront> front_;
};

TEST_F(SeveralServers, AUserSignedInThroughOneGoesOnThroughTheOther)
{
    httplib::Client one("127.0.0.1", one_->port());
    const auto login =
        one.Post("/login", httplib::Params{{"user", "ana"}, {"password", "ana-password-longa"}});
    ASSERT_TRUE(login);
    ASSERT_EQ(login->status, 303);
    const std::string cookie = login->get_header_value("Set-Cookie");
    // A Cookie header takes the name and value alone, so what follows the first semicolon of
    // Set-Cookie is cut off.
    const httplib::Headers session = {{"Cookie", cookie.substr(0, cookie.find(';'))}};
    httplib::Client other("127.0.0.1", other_->port());
    const auto me = other.Get("/api/me", session);
    ASSERT_TRUE(me);
    EXPECT_EQ(me->status, 200);
    EXPECT_EQ(nlohmann::json::parse(me->body)["user"], "ana");
    // Through the front, whichever server each request reaches.
    auto client = front();
    for (int i = 0; i < 4; ++i) {
        const auto calls = client->Get("/api/calls", session);
        ASSERT_TRUE(calls);
        EXPECT_EQ(calls->status, 200) << i;
    }
}

TEST_F(SeveralServers, FailedLoginsOnOneServerCountOnTheOther)
{
    httplib::Client one("127.0.0.1", one_->port());
    httplib::Client other("127.0.0.1", other_->port());
    // Even turns go to one server, odd turns to the other. The five failures answered 401 are
    // split three and two; the sixth, i = 5, goes to the server that has itself seen two, so its
    // 429 can come only from a shared count.
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ((i % 2 == 0 ? one : other)
                      .Post("/login", httplib::Params{{"user", "ana"}, {"password", "wrong"}})
                      ->status,
                  i < 5 ? 401 : 429)
            << i;
}

// A site sends batches and recordings through the front, a request at a
// time, again after a failure, as its sender does; one server is killed
// half-way.
TEST_F(SeveralServers, ASitesSendingGoesOnWhenOneServerIsKilled)
{
    auto client = front();
    const httplib::Headers site = {{"Authorization", "Bearer " + token_}};
    // Tries up to 100 times, 50 ms apart, so about 5 s besides the requests' own time. No answer
    // at all counts as a failure like a status other than 200. A request whose answer was lost is
    // sent again as it was, which is why the counts at the end look for duplicates.
    const auto sendUntilTaken = [&](const std::function<httplib::Result()> &send) {
        for (int tries = 0; tries < 100; ++tries) {
            const auto answer = send();
            if (answer && answer->status == 200)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    };
    constexpr int kBatches = 20;
    for (int batch = 0; batch < kBatches; ++batch) {
        // The kill comes before batch 10 is sent, so 100 calls go while both servers run and 100
        // after. SIGKILL cannot be caught: the server has no chance to finish or sign off.
        if (batch == kBatches / 2)
            one_->kill(SIGKILL);
        std::vector<calls::StoredCall> sent;
        for (int i = 0; i < 10; ++i) {
            calls::StoredCall call = sampleCall("2026-12-14T09:31:05.120Z", "811", "812");
            // The id and the start move together, giving 200 distinct calls: batch 3 with i = 4 is
            // number 34, its id 34000 higher and its start 34 ms later.
            call.id += (batch * 10 + i) * 1000;
            call.call.seizure += calls::milliseconds(batch * 10 + i);
            // The id is part of the bytes, so no two recordings have the same hash and one kept
            // under another call's name would show.
            call.recordingSha256 = archive::sha256Hex("RIFF....WAVE" + std::to_string(call.id));
            sent.push_back(call);
        }
        ASSERT_TRUE(sendUntilTaken([&] {
            return client->Post("/api/sites/calls", site, calls::callsJson(sent).dump(),
                                "application/json");
        })) << batch;
        // The recordings follow their batch, because the archive takes a recording only for a call
        // it has, and checks it against the hash that call gave.
        for (const calls::StoredCall &call : sent)
            ASSERT_TRUE(sendUntilTaken([&] {
                return client->Put("/api/sites/recordings/" + std::to_string(call.id), site,
                                   "RIFF....WAVE" + std::to_string(call.id), "audio/wav");
            })) << call.id;
    }
    // 200 rows with 200 distinct ids: a call stored twice would raise the first count, and a call
    // lost behind a copy of another would lower the second.
    EXPECT_EQ(count("SELECT count(*) FROM calls"), kBatches * 10);
    EXPECT_EQ(count("SELECT count(DISTINCT id) FROM calls"), kBatches * 10);
    EXPECT_EQ(count("SELECT count(*) FROM calls WHERE recording_received IS NOT NULL"),
              kBatches * 10);
    // Each recording kept is its call's bytes.
    const auto held = database_.archive().transact([](pqxx::work &work) {
        std::vector<std::pair<std::int64_t, std::string>> found;
        for (const auto &row : work.exec("SELECT archive_id, recording_sha256 FROM calls"))
            found.emplace_back(row[0].as<std::int64_t>(), row[1].as<std::string>());
        return found;
    });
    // The test opens the folder itself rather than asking a server, so the hashes are of the bytes
    // on disk.
    const auto store = archive::folderRecordings(recordings_);
    for (const auto &[archiveId, sha256] : held) {
        const auto source = store->open(archiveId, audiofile::defaultFormat());
        ASSERT_TRUE(source) << archiveId;
        std::string bytes(source->size(), '\0');
        source->read(0, bytes.data(), bytes.size());
        EXPECT_EQ(archive::sha256Hex(bytes), sha256) << archiveId;
    }
    // The page still plays, through the server left.
    httplib::Client other("127.0.0.1", other_->port());
    // The login goes straight to the surviving server, but the session is then used through the
    // front, which still has the killed one in its list.
    const auto login =
        other.Post("/login", httplib::Params{{"user", "ana"}, {"password", "ana-password-longa"}});
    ASSERT_EQ(login->status, 303);
    const std::string cookie = login->get_header_value("Set-Cookie");
    const auto played = client->Get("/recordings/" + std::to_string(held.front().first),
                                    {{"Cookie", cookie.substr(0, cookie.find(';'))}});
    ASSERT_TRUE(played);
    EXPECT_EQ(played->status, 200);
}

} // namespace
