// SPDX-License-Identifier: Apache-2.0
// What the audit keeps: every play, however the player asks for the
// recording, every search and export with its filters, every sign-in,
// refusal and sign-out, each with the client's address.
#include "archive/credentials.h"
#include "samplecalls.h"
#include "serverfixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using archive::Role;
using nlohmann::json;

// Drives the server over HTTP as a site, a viewer or a client behind a proxy, then reads back as
// an administrator what the audit kept of it. The tests count entries by action and compare their
// user, address and filter, so each request that is audited matters to the counts, the
// administrator's own sign-in included. Entries are read newest first.
class Audit : public ServerFixture
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp(), so that the server is set up already trusting the tests'
        // own address as a proxy and takes the client's address from X-Forwarded-For.
        settings_.trustedProxy = "127.0.0.1";
        ServerFixture::SetUp();
        admin_ = signIn("ana", Role::Admin);
    }
    httplib::Headers admin_;
};

TEST_F(Audit, ARecordingFetchedByAnyRangeIsAPlayOnceWithinAFewMinutes)
{
    const auto site = addSite("Recife");
    const std::string recording = "RIFF....WAVE" + std::string(5000, 'a');
    calls::StoredCall call = sampleCall("2026-12-14T09:00:00Z", "8133445566", "1");
    // The call announces the hash of the very bytes sent below, which ties the upload to it.
    call.recordingSha256 = archive::sha256Hex(recording);
    ASSERT_EQ(sendCalls(site, {call})->status, 200);
    const auto kept = client().Put("/api/sites/recordings/" + std::to_string(call.id), site,
                                   recording, "audio/wav");
    ASSERT_EQ(kept->status, 200);
    // The site uploads under its own call id, but players ask by the archive's id, which the
    // upload's answer gives.
    const std::string path = "/recordings/" + json::parse(kept->body)["archive_id"].dump();
    const auto viewer = signIn("vera", Role::Viewer);
    // Asks for everything but byte 0, so a rule that counted only requests from the start of the
    // file would miss this play.
    httplib::Headers allButTheFirstByte = viewer;
    allButTheFirstByte.emplace("Range", "bytes=1-");
    ASSERT_EQ(client().Get(path, allButTheFirstByte)->status, 206);
    ASSERT_EQ(auditOf(admin_, "play").size(), 1u);
    EXPECT_EQ(auditOf(admin_, "play")[0]["user"], "vera");
    // The whole file this time, by the same user moments later: it still belongs to the play
    // already kept.
    ASSERT_EQ(client().Get(path, viewer)->status, 200);
    EXPECT_EQ(auditOf(admin_, "play").size(), 1u);
    // The play made older by hand: past the audit's guard against changes.
    database_.execute("ALTER TABLE audit DISABLE TRIGGER audit_append_only; "
                      "UPDATE audit SET at = at - interval '6 minutes' WHERE action = 'play'; "
                      "ALTER TABLE audit ENABLE TRIGGER audit_append_only");
    // The same request as the first one, but the last play is now six minutes old, so a second
    // entry is due.
    ASSERT_EQ(client().Get(path, allButTheFirstByte)->status, 206);
    EXPECT_EQ(auditOf(admin_, "play").size(), 2u);
    // Another user's play is theirs.
    const auto other = signIn("bia", Role::Viewer);
    // Vera's latest play is only moments old, yet this one is counted: plays are joined for one
    // user, not for the recording alone.
    ASSERT_EQ(client().Get(path, other)->status, 200);
    EXPECT_EQ(auditOf(admin_, "play").size(), 3u);
}

TEST_F(Audit, EverySearchPageIsAuditedWithItsFilters)
{
    const auto site = addSite("Recife");
    // Two calls with the same number, so that a page of one leaves another page to ask for.
    ASSERT_EQ(sendCalls(site, {sampleCall("2026-12-14T09:00:00Z", "8133445566", "1"),
                               sampleCall("2026-12-14T09:01:00Z", "8133445566", "2")})
                  ->status,
              200);
    const auto viewer = signIn("vera", Role::Viewer);
    const json first = json::parse(
        client().Get("/api/calls?number=3344&direction=incoming&limit=1", viewer)->body);
    const std::string before = first["next_before"].dump();
    ASSERT_EQ(client()
                  .Get("/api/calls?number=3344&direction=incoming&limit=1&before=" + before, viewer)
                  ->status,
              200);
    const json searches = auditOf(admin_, "search");
    ASSERT_EQ(searches.size(), 2u);
    // In the names' order: the filters, then the page.
    EXPECT_EQ(searches[1]["filter"], "direction=incoming&number=3344&limit=1");
    // The request put number before direction and before last; the audit writes direction, number,
    // before, limit.
    EXPECT_EQ(searches[0]["filter"],
              "direction=incoming&number=3344&before=" + before + "&limit=1");
    for (const json &search : searches) {
        EXPECT_EQ(search["user"], "vera");
        EXPECT_EQ(search["address"], "127.0.0.1");
    }
}

TEST_F(Audit, SignInsRefusalsAndSignOutsAreAuditedWithTheClientsAddress)
{
    // Added directly, without signIn(), so that the only sign-ins under this name are the ones
    // posted below.
    database_.archive().transact([](pqxx::work &work) {
        archive::addUser(work, {"vera", Role::Viewer}, "s3nha");
    });
    // Each step comes from a different address, so an entry that took its address from another
    // step, or from the proxy, would show.
    const auto from = [](const std::string &address) {
        return httplib::Headers{{"X-Forwarded-For", address}};
    };
    EXPECT_EQ(client()
                  .Post("/login", from("198.51.100.7"),
                        httplib::Params{{"user", "vera"}, {"password", "wrong"}})
                  ->status,
              401);
    const auto signedIn = client().Post("/login", from("198.51.100.8"),
                                        httplib::Params{{"user", "vera"}, {"password", "s3nha"}});
    ASSERT_EQ(signedIn->status, 303);
    const std::string cookie = signedIn->get_header_value("Set-Cookie");
    httplib::Headers session = from("198.51.100.9");
    // Keeps only the name and value: what follows the first semicolon in Set-Cookie is attributes,
    // which a client does not send back.
    session.emplace("Cookie", cookie.substr(0, cookie.find(';')));
    ASSERT_EQ(client().Post("/logout", session, "", "application/x-www-form-urlencoded")->status,
              303);

    const json refused = auditOf(admin_, "login_refused");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0]["user"], "vera");
    EXPECT_EQ(refused[0]["address"], "198.51.100.7");
    const json logins = auditOf(admin_, "login");
    // Vera's sign-in and, before it, the administrator's from SetUp().
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[0]["user"], "vera");
    EXPECT_EQ(logins[0]["address"], "198.51.100.8");
    const json logouts = auditOf(admin_, "logout");
    ASSERT_EQ(logouts.size(), 1u);
    EXPECT_EQ(logouts[0]["user"], "vera");
    EXPECT_EQ(logouts[0]["address"], "198.51.100.9");
}

// A name that is no text PostgreSQL keeps is audited as plain text.
TEST_F(Audit, ARefusedNameIsKeptAsPlainText)
{
    const auto answer =
        client().Post("/login", "user=%ff%00ana" + std::string(200, 'x') + "&password=x",
                      "application/x-www-form-urlencoded");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 401);
    const json refused = auditOf(admin_, "login_refused");
    ASSERT_EQ(refused.size(), 1u);
    // The bytes ff and 00 each become U+FFFD, written ef bf bd, and the name is cut to 64
    // characters: 2 + 3 + 59 = 64, so 59 of the 200 x's remain. The literal is split before "ana"
    // because its first a would otherwise be read as part of the hex escape.
    EXPECT_EQ(refused[0]["user"], "\xef\xbf\xbd\xef\xbf\xbd"
                                  "ana" +
                                      std::string(59, 'x'));
}

} // namespace
