// SPDX-License-Identifier: Apache-2.0
#include "archive/audit.h"
#include "archive/credentials.h"
#include "samplecalls.h"
#include "serverfixture.h"

#include "callstore/csvrows.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using archive::Role;
using nlohmann::json;

// Drives a running archive server over HTTP on loopback and checks its statuses, headers and
// bodies, looking into the database where an answer alone proves too little. Tests put users,
// sites and calls in place through the fixture's helpers, then send the Cookie or Authorization
// header those helpers return. The throttle and session tests count failures and move stored
// times, so they rely on the fixture's settings and on a database with no users or sessions of its
// own. Tests behind a proxy use a second fixture that changes the settings before the server is
// built.
class Server : public ServerFixture
{
};

class UnauthenticatedRequests : public ServerFixture,
                                public ::testing::WithParamInterface<const char *>
{
};

// Each path is asked for twice, once with no cookie and once with a session the server never gave
// out. Recording 1 is not stored here, so its 401 also shows that the session is checked before
// the recording is looked for.
TEST_P(UnauthenticatedRequests, AreAnswered401)
{
    for (const httplib::Headers &headers :
         {httplib::Headers(), httplib::Headers{{"Cookie", "e1archive_session=forged"}}}) {
        const auto answer = client().Get(GetParam(), headers);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 401);
    }
}

// The tests are named by index, as a path's slashes and dots are not allowed in a GoogleTest name.
INSTANTIATE_TEST_SUITE_P(Paths, UnauthenticatedRequests,
                         ::testing::Values("/api/me", "/api/calls", "/api/calls.csv",
                                           "/recordings/1", "/api/audit"),
                         [](const auto &info) { return std::to_string(info.index); });

TEST_F(Server, ThePageIsServedWithoutSigningIn)
{
    const auto page = client().Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("<form id=\"login\""), std::string::npos);
    // The policy lets the page run scripts from its own origin only, which is why the script is a
    // separate path, fetched and checked below.
    EXPECT_NE(page->get_header_value("Content-Security-Policy").find("script-src 'self'"),
              std::string::npos);
    const auto script = client().Get("/page.js");
    ASSERT_TRUE(script);
    EXPECT_EQ(script->status, 200);
    // Texts from calls go in as text only.
    EXPECT_EQ(script->body.find("innerHTML"), std::string::npos);
    EXPECT_EQ(script->body.find("insertAdjacentHTML"), std::string::npos);
}

TEST_F(Server, ALoginOpensASessionInAStrictHttpOnlyCookie)
{
    database_.archive().transact([](pqxx::work &work) {
        archive::addUser(work, {"ana", Role::Viewer}, "s3nha");
    });
    const auto answer = login("ana", "s3nha");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 303);
    const std::string cookie = answer->get_header_value("Set-Cookie");
    // rfind with position 0 looks at the start only, so this holds when the header begins with the
    // cookie's name.
    EXPECT_EQ(cookie.rfind("e1archive_session=", 0), 0u) << cookie;
    EXPECT_NE(cookie.find("; HttpOnly"), std::string::npos) << cookie;
    EXPECT_NE(cookie.find("; SameSite=Strict"), std::string::npos) << cookie;
    EXPECT_NE(cookie.find("; Secure"), std::string::npos) << cookie;
    EXPECT_NE(cookie.find("; Path=/"), std::string::npos) << cookie;
    // Only the name=value part goes back, as a browser would send it; the attributes after the
    // first semicolon are for the browser itself.
    const auto me = client().Get("/api/me", {{"Cookie", cookie.substr(0, cookie.find(';'))}});
    ASSERT_TRUE(me);
    EXPECT_EQ(me->status, 200);
    EXPECT_EQ(json::parse(me->body), json({{"user", "ana"}, {"role", "viewer"}}));
    // "e1archive_session=" is 18 characters long, so the id starts at 18 and runs up to the first
    // semicolon.
    const std::string id = cookie.substr(18, cookie.find(';') - 18);
    // The table holds the id's SHA-256 and not the id, so what is read from the table cannot be
    // sent as a cookie. Both counts are needed: 0 for the plain id, 1 for its hash.
    EXPECT_EQ(count("SELECT count(*) FROM sessions WHERE id_sha256 = '" + id + "'"), 0);
    EXPECT_EQ(
        count("SELECT count(*) FROM sessions WHERE id_sha256 = '" + archive::sha256Hex(id) + "'"),
        1);
}

// Only a recording's upload is larger than a batch of calls: any other body
// beyond that is refused before it is read, even without signing in.
TEST_F(Server, ALargeBodyIsRefusedBeforeItIsRead)
{
    for (const std::string path : {"/login", "/api/sites/calls", "/nowhere"}) {
        // Only the headers are sent, announcing 17,000,000 bytes that never follow. An answer
        // therefore cannot have waited for the body, which an ordinary HTTP client would have
        // sent.
        const std::string answer = rawAnswer("POST " + path +
                                             " HTTP/1.1\r\nHost: localhost\r\n"
                                             "Content-Length: 17000000\r\n\r\n");
        // The first 12 characters are the version, a space and the status, so the reason phrase
        // after them does not matter.
        EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 413") << path;
    }
}

TEST_F(Server, ThereIsNoUserUntilOneIsAdded)
{
    for (const auto &[user, password] :
         {std::pair{"admin", "admin"}, std::pair{"", ""}, std::pair{"root", ""}}) {
        const auto answer = login(user, password);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 401) << user;
        // get_header_value gives an empty string for a header that is absent, so this means no
        // cookie was set.
        EXPECT_EQ(answer->get_header_value("Set-Cookie"), "");
    }
}

TEST_F(Server, TheSixthWrongPasswordInAMinuteIsAnswered429EvenIfRight)
{
    database_.archive().transact([](pqxx::work &work) {
        archive::addUser(work, {"ana", Role::Viewer}, "s3nha");
    });
    // The five failures use up the allowance. The sixth try has the right password, so its 429
    // shows that the throttle is applied whatever the password; otherwise it would be 303.
    for (int i = 0; i < 5; ++i) {
        const auto answer = login("ana", "wrong");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 401) << i;
    }
    const auto refused = login("ana", "s3nha");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 429);
    EXPECT_EQ(refused->get_header_value("Set-Cookie"), "");
}

// A password in the address would stay in every proxy's log: only the
// form in the body is read.
TEST_F(Server, LoginFieldsInTheAddressAreNotRead)
{
    database_.archive().transact([](pqxx::work &work) {
        archive::addUser(work, {"ana", Role::Viewer}, "s3nha");
    });
    // The name and password are right but stand in the query, and the form in the body is empty.
    // Were the query read, the answer would be a 303 with a cookie.
    const auto answer =
        client().Post("/login?user=ana&password=s3nha", "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 401);
    EXPECT_EQ(answer->get_header_value("Set-Cookie"), "");
}

// Without a trusted proxy a client's X-Forwarded-For is ignored: naming
// another address at each try does not escape the throttle.
TEST_F(Server, AClientCannotNameItsOwnAddress)
{
    for (int i = 0; i < 5; ++i) {
        const auto answer =
            client().Post("/login", {{"X-Forwarded-For", "203.0.113." + std::to_string(i)}},
                          httplib::Params{{"user", "ana"}, {"password", "wrong"}});
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 401) << i;
    }
    const auto refused = client().Post("/login", {{"X-Forwarded-For", "203.0.113.99"}},
                                       httplib::Params{{"user", "ana"}, {"password", "wrong"}});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 429);
}

class ServerBehindAProxy : public ServerFixture
{
protected:
    // The proxy's address must be in the settings before the base SetUp, which builds the server
    // from them and starts it.
    void SetUp() override
    {
        // The test client connects over loopback, so it plays the proxy itself.
        settings_.trustedProxy = "127.0.0.1";
        ServerFixture::SetUp();
    }

    // The user is always "ana"; a test that needs another name posts the form itself.
    httplib::Result loginFrom(const std::string &forwardedFor, const std::string &password)
    {
        return client().Post("/login", {{"X-Forwarded-For", forwardedFor}},
                             httplib::Params{{"user", "ana"}, {"password", password}});
    }
};

// Behind the proxy every request comes from the proxy's address: each
// client is throttled by the address the proxy appended for it.
TEST_F(ServerBehindAProxy, ThrottlesEachClientByTheAddressTheProxyNames)
{
    database_.archive().transact([](pqxx::work &work) {
        archive::addUser(work, {"ana", Role::Viewer}, "s3nha");
    });
    // The first address is the client's own claim; the proxy appends the last.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(loginFrom("10.0.0." + std::to_string(i) + ", 198.51.100.7", "wrong")->status, 401)
            << i;
    // The first address is new but the last is the one that failed five times, so even the right
    // password is refused. Counting by the first address would let it in.
    EXPECT_EQ(loginFrom("10.0.0.99, 198.51.100.7", "s3nha")->status, 429);
    // Another client's address has no failures and signs in. This also shows that five failures do
    // not exhaust the separate limit per name.
    EXPECT_EQ(loginFrom("198.51.100.8", "s3nha")->status, 303);
}

// A process that reaches the archive from the proxy's address names any
// address it likes: failures still count per name, whatever the address,
// however many are tried at once.
TEST_F(ServerBehindAProxy, FailuresCountPerNameWhateverTheAddress)
{
    database_.archive().transact([](pqxx::work &work) {
        archive::addUser(work, {"ana", Role::Viewer}, "s3nha");
    });
    std::vector<std::thread> tries;
    // The vector has its full size before the threads start and each thread writes its own
    // element, so no lock is needed. The index is captured by value because the loop goes on
    // changing it.
    std::vector<int> statuses(40);
    for (int i = 0; i < 40; ++i)
        tries.emplace_back([&, i] {
            const auto answer = loginFrom("203.0.113." + std::to_string(i), "wrong");
            // A try that got no answer is stored as 0, which matches neither 401 nor 429 and so
            // makes the counts below fail.
            statuses[static_cast<std::size_t>(i)] = answer ? answer->status : 0;
        });
    for (std::thread &each : tries)
        each.join();
    // Exactly the limit may fail with 401, even with 40 tries at once. If the server checked the
    // count and added to it in separate steps, tries running together could slip through and make
    // this number larger. Each address is used once, so the limit per address plays no part.
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 401), settings_.failedLoginsPerName);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 429),
              40 - settings_.failedLoginsPerName);
    // The right password from an address not used before is refused too, and the message checked
    // below tells this limit from the one per address.
    const auto refused = loginFrom("203.0.113.200", "s3nha");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 429);
    EXPECT_EQ(json::parse(refused->body)["error"],
              "too many failed logins as this user; wait a few minutes");
    // Another user is not refused.
    database_.archive().transact([](pqxx::work &work) {
        archive::addUser(work, {"bia", Role::Viewer}, "s3nha");
    });
    EXPECT_EQ(client()
                  .Post("/login", {{"X-Forwarded-For", "203.0.113.201"}},
                        httplib::Params{{"user", "bia"}, {"password", "s3nha"}})
                  ->status,
              303);
}

// What the proxy appended is taken only when it is an address: anything
// else would be any text a client chose.
TEST_F(ServerBehindAProxy, AForwardedValueThatIsNoAddressIsTheProxys)
{
    // Five different texts, none of them an address, are all counted under the proxy's own
    // address, so a sixth text is refused. Counted by text, each would have started afresh.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(loginFrom("not-an-address-" + std::to_string(i), "wrong")->status, 401) << i;
    EXPECT_EQ(loginFrom("still-not-one", "wrong")->status, 429);
}

TEST_F(Server, ASessionIdleLongerThanItsLimitIsClosed)
{
    const auto ana = signIn("ana", Role::Viewer);
    EXPECT_EQ(client().Get("/api/me", ana)->status, 200);
    // The stored time is moved back instead of waiting: 29 minutes idle is within the limit, 31
    // minutes is past it.
    database_.execute("UPDATE sessions SET last_seen = last_seen - interval '29 minutes'");
    EXPECT_EQ(client().Get("/api/me", ana)->status, 200);
    database_.execute("UPDATE sessions SET last_seen = last_seen - interval '31 minutes'");
    EXPECT_EQ(client().Get("/api/me", ana)->status, 401);
    // The expired session's row is gone from the table, not just refused.
    EXPECT_EQ(count("SELECT count(*) FROM sessions"), 0);
}

// A session left idle and never presented again goes when anyone signs in.
TEST_F(Server, SigningInClosesTheSessionsLeftIdle)
{
    // The returned cookie is dropped on purpose: ana's session is never presented again, so only
    // another sign-in can remove it.
    signIn("ana", Role::Viewer);
    database_.execute("UPDATE sessions SET last_seen = last_seen - interval '31 minutes'");
    signIn("bia", Role::Viewer);
    EXPECT_EQ(count("SELECT count(*) FROM sessions"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM sessions WHERE user_name = 'bia'"), 1);
}

TEST_F(Server, ALogoutClosesTheSession)
{
    const auto ana = signIn("ana", Role::Viewer);
    const auto answer = client().Post("/logout", ana, "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(answer);
    // Max-Age=0 makes the browser drop its cookie. The old cookie is then sent again by hand, to
    // show that the session is closed on the server as well.
    EXPECT_NE(answer->get_header_value("Set-Cookie").find("Max-Age=0"), std::string::npos);
    EXPECT_EQ(client().Get("/api/me", ana)->status, 401);
}

TEST_F(Server, TheAuditIsForAdminsOnly)
{
    const auto viewer = signIn("vera", Role::Viewer);
    const auto admin = signIn("ana", Role::Admin);
    // The answer is 403 and not 401: the session is valid, but its role does not allow this.
    EXPECT_EQ(client().Get("/api/audit", viewer)->status, 403);
    EXPECT_EQ(client().Get("/api/audit", admin)->status, 200);
}

TEST_F(Server, CallsAreListedNewestFirstInPages)
{
    const auto site = addSite("Recife");
    // The number filter matches a part of the number: 3344 is in 8133445566, which the first two
    // calls have, and not in 8199990000. With a limit of 1 the newer match, dnis "2", makes the
    // first page and dnis "1" the second.
    ASSERT_EQ(sendCalls(site, {sampleCall("2026-12-14T09:00:00Z", "8133445566", "1"),
                               sampleCall("2026-12-14T09:01:00Z", "8133445566", "2"),
                               sampleCall("2026-12-14T09:02:00Z", "8199990000", "3")})
                  ->status,
              200);
    const auto viewer = signIn("vera", Role::Viewer);
    const auto first = client().Get("/api/calls?number=3344&limit=1", viewer);
    ASSERT_EQ(first->status, 200);
    const json page = json::parse(first->body);
    ASSERT_EQ(page["calls"].size(), 1u);
    EXPECT_EQ(page["calls"][0]["dnis"], "2");
    EXPECT_EQ(page["calls"][0]["site"], "Recife");
    EXPECT_TRUE(page["calls"][0]["archive_id"].is_number_integer());
    // next_before from one page is passed back as before to get the next older one.
    const auto second =
        client().Get("/api/calls?number=3344&limit=1&before=" + page["next_before"].dump(), viewer);
    const json next = json::parse(second->body);
    ASSERT_EQ(next["calls"].size(), 1u);
    EXPECT_EQ(next["calls"][0]["dnis"], "1");
    // An unknown direction is refused instead of being ignored, which would list calls the user
    // did not ask for.
    EXPECT_EQ(client().Get("/api/calls?direction=both", viewer)->status, 400);
}

TEST_F(Server, TheExportIsTheFilteredListAsCsvAndIsAudited)
{
    // The comma and the quotes in the name make the export quote and escape this field.
    const auto site = addSite("Recife, \"Centro\"");
    sendCalls(site, {sampleCall("2026-12-14T09:00:00Z", "8133445566", "1"),
                     sampleCall("2026-12-14T09:01:00Z", "8199990000", "2")});
    const auto viewer = signIn("vera", Role::Viewer);
    const auto answer = client().Get("/api/calls.csv?number=99990", viewer);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_NE(answer->get_header_value("Content-Disposition").find("attachment"),
              std::string::npos);
    // The expected row comes from the same callCsvLine, so this checks which calls are chosen, the
    // header and the line ends; the quoting itself is not spelled out here. The site is set by
    // hand, since the archive knows it from the token the calls came with.
    calls::StoredCall expected = sampleCall("2026-12-14T09:01:00Z", "8199990000", "2");
    expected.site = "Recife, \"Centro\"";
    EXPECT_EQ(answer->body,
              std::string(calls::kCallsCsvHeader) + "\r\n" + calls::callCsvLine(expected) + "\r\n");
    const auto admin = signIn("ana", Role::Admin);
    const json audit = auditOf(admin, "export");
    ASSERT_EQ(audit.size(), 1u);
    EXPECT_EQ(audit[0]["user"], "vera");
    EXPECT_EQ(audit[0]["filter"], "number=99990");
    // An export is not about a single call, so the entry names none and keeps the filter instead.
    EXPECT_TRUE(audit[0]["call"].is_null());
}

// An admin reads the audit a page at a time, newest first, of one user, one
// action or a span of time.
TEST_F(Server, TheAuditIsReadInPagesOfAUserAnActionOrATime)
{
    database_.archive().transact([](pqxx::work &work) {
        using archive::AuditAction;
        const std::tuple<const char *, AuditAction, const char *> entries[] = {
            {"vera", AuditAction::Play, "2026-12-14T09:00:00Z"},
            {"bia", AuditAction::Export, "2026-12-14T10:00:00Z"},
            {"vera", AuditAction::Download, "2026-12-15T08:00:00Z"},
            {"vera", AuditAction::Export, "2026-12-15T09:30:00Z"},
        };
        // Their times made by hand: past the audit's guard against changes.
        work.exec("ALTER TABLE audit DISABLE TRIGGER audit_append_only");
        for (const auto &[user, action, at] : entries) {
            archive::writeAudit(work, {user, {}, action, std::nullopt, "number=81", {}});
            // lastval() is the last sequence value given out on this connection, here the id of
            // the entry writeAudit has just added. The update must follow each write directly.
            work.exec_params("UPDATE audit SET at = $1::timestamptz WHERE id = lastval()", at);
        }
        // The trigger is back on within the same transaction, so the guard is in force again once
        // this commits.
        work.exec("ALTER TABLE audit ENABLE TRIGGER audit_append_only");
    });
    const auto admin = signIn("ana", Role::Admin);
    // EXPECT is used because ASSERT returns without a value, which a lambda that returns JSON
    // cannot do.
    const auto read = [&](const std::string &query) {
        const auto answer = client().Get("/api/audit?" + query, admin);
        EXPECT_EQ(answer->status, 200) << query << ": " << answer->body;
        return json::parse(answer->body);
    };
    // Writes a page as "user:action" words in the order received, so one comparison checks both
    // content and order. An empty page gives an empty string.
    const auto described = [](const json &page) {
        std::string text;
        for (const json &entry : page["audit"])
            text += (text.empty() ? "" : " ") + entry["user"].get<std::string>() + ":" +
                    entry["action"].get<std::string>();
        return text;
    };
    // The admin's own sign-in is the newest entry.
    EXPECT_EQ(described(read("")), "ana:login vera:export vera:download bia:export vera:play");
    EXPECT_EQ(described(read("user=vera")), "vera:export vera:download vera:play");
    // A user is matched by the whole name, unlike a call's number, which is matched in part.
    EXPECT_EQ(described(read("user=ver")), "");
    EXPECT_EQ(described(read("action=export")), "vera:export bia:export");
    EXPECT_EQ(described(read("from=2026-12-15")), "ana:login vera:export vera:download");
    // The play at 09:00 on the 14th is before the span and vera's export at 09:30 on the 15th
    // after it.
    EXPECT_EQ(described(read("from=2026-12-14T09:30:00Z&to=2026-12-15T09:00:00Z")),
              "vera:download bia:export");
    EXPECT_EQ(described(read("user=vera&action=play")), "vera:play");

    // vera has three entries: the first page takes two and its next_before is the id of the last
    // one shown. The second page holds the remaining one, and its null next_before says that
    // nothing older is left.
    const json first = read("user=vera&limit=2");
    EXPECT_EQ(described(first), "vera:export vera:download");
    ASSERT_TRUE(first["next_before"].is_number_integer());
    EXPECT_EQ(first["next_before"], first["audit"][1]["id"]);
    const json second = read("user=vera&limit=2&before=" + first["next_before"].dump());
    EXPECT_EQ(described(second), "vera:play");
    EXPECT_TRUE(second["next_before"].is_null());
    EXPECT_EQ(second["audit"][0]["at"], "2026-12-14T09:00:00.000Z");

    // An unknown action, a time that cannot be read and numbers out of range are each refused with
    // an error in JSON, not replaced by a default.
    for (const char *bad :
         {"action=listen", "from=yesterday", "limit=0", "limit=1001", "before=-1"}) {
        const auto answer = client().Get(std::string("/api/audit?") + bad, admin);
        EXPECT_EQ(answer->status, 400) << bad;
        EXPECT_TRUE(json::parse(answer->body).contains("error")) << bad;
    }
}

// A site's name a spreadsheet would run as a formula is exported as text.
TEST_F(Server, TheExportKeepsASitesFormulaAsText)
{
    const auto site = addSite("=HYPERLINK(\"http://evil.example\",\"Recife\")");
    sendCalls(site, {sampleCall("2026-12-14T09:00:00Z", "8133445566", "1")});
    const auto viewer = signIn("vera", Role::Viewer);
    const auto answer = client().Get("/api/calls.csv", viewer);
    ASSERT_TRUE(answer);
    // The apostrophe put before the equals sign makes it text. The field is quoted as it holds
    // commas, its inner quotes are doubled, and the commas around it show that it is one whole
    // field.
    EXPECT_NE(answer->body.find(",\"'=HYPERLINK(\"\"http://evil.example\"\",\"\"Recife\"\")\","),
              std::string::npos)
        << answer->body;
}

// More than one page of the store's reads: the export goes on past it.
TEST_F(Server, TheExportTakesEveryMatchingCall)
{
    const auto site = addSite("Recife");
    std::vector<calls::StoredCall> many;
    // All the calls share one start time and number, so the time alone cannot tell the export
    // where its next page begins. Each has an id of its own.
    for (int i = 0; i < 1500; ++i) {
        calls::StoredCall call = sampleCall("2026-12-14T09:00:00Z", "81", std::to_string(i));
        call.id += i;
        many.push_back(call);
    }
    sendCalls(site, std::vector(many.begin(), many.begin() + 1000));
    sendCalls(site, std::vector(many.begin() + 1000, many.end()));
    const auto viewer = signIn("vera", Role::Viewer);
    const auto answer = client().Get("/api/calls.csv", viewer);
    ASSERT_TRUE(answer);
    // One line for the header and one for each of the 1500 calls.
    EXPECT_EQ(std::count(answer->body.begin(), answer->body.end(), '\n'), 1501);
}

} // namespace
