// SPDX-License-Identifier: Apache-2.0
// A page of another site cannot sign its visitor in or out, nor change
// anything in their name: what changes state is taken from the archive's
// own page only, and from sites, whose token no page has.
#include "samplecalls.h"
#include "serverfixture.h"
#include "webdriver.h"

#include "calljson/calljson.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <thread>

namespace {

using archive::Role;

// Checks which requests may change state, by the Origin and Sec-Fetch-Site headers they carry. The
// first half sends sign-ins, sign-outs and a site's calls with made-up headers, one run for each
// case in the list, and expects a redirect or a 403 by the case's flag. The second half does the
// same with a real browser: a second server in the test plays the other site, and its page posts a
// form to the archive. Afterwards the tests ask the archive who is signed in.
struct Origin
{
    const char *name;
    httplib::Headers headers;
    // The outcome expected of a sign-in or sign-out: true for a 303, false for a 403.
    bool fromThePage;
};

class RequestOrigins : public ServerFixture, public ::testing::WithParamInterface<Origin>
{
protected:
    // The headers of the case, the Host the archive is reached at first.
    httplib::Headers headers(const httplib::Headers &more = {})
    {
        // The Origin of each case is to be compared with this name, not with the address the
        // client connects to. Headers is a multimap, so the inserts below add to it and replace
        // nothing.
        httplib::Headers all = {{"Host", "archive.example.net"}};
        all.insert(GetParam().headers.begin(), GetParam().headers.end());
        all.insert(more.begin(), more.end());
        return all;
    }
};

TEST_P(RequestOrigins, SignInOnlyFromTheArchivesPage)
{
    database_.archive().transact([](pqxx::work &work) {
        archive::addUser(work, {"ana", Role::Viewer}, "s3nha");
    });
    // The password is right in every case, so a 403 can come only from the request's origin.
    const auto answer =
        client().Post("/login", headers(), httplib::Params{{"user", "ana"}, {"password", "s3nha"}});
    ASSERT_TRUE(answer);
    if (GetParam().fromThePage) {
        EXPECT_EQ(answer->status, 303);
    } else {
        EXPECT_EQ(answer->status, 403);
        EXPECT_EQ(nlohmann::json::parse(answer->body)["error"],
                  "the request comes from a page of another site");
        // A refused sign-in must not leave the browser a session.
        EXPECT_EQ(answer->get_header_value("Set-Cookie"), "");
    }
}

TEST_P(RequestOrigins, SignOutOnlyFromTheArchivesPage)
{
    const auto ana = signIn("ana", Role::Viewer);
    const auto answer =
        client().Post("/logout", headers(ana), "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, GetParam().fromThePage ? 303 : 403);
    // Asked with the session alone, without the case's headers: 401 shows that the sign-out ended
    // it, 200 that a refused one left it as it was.
    EXPECT_EQ(client().Get("/api/me", ana)->status, GetParam().fromThePage ? 401 : 200);
}

// A site's token is no browser's: its requests go whatever they say.
TEST_P(RequestOrigins, ASitesCallsAreTakenWhateverTheirOrigin)
{
    const auto site = addSite("Recife");
    // The same headers that get a sign-in refused are sent along with the site's token, and every
    // case expects 200.
    const auto answer =
        client().Post("/api/sites/calls", headers(site),
                      calls::callsJson({sampleCall("2026-12-14T09:00:00Z", "81", "2")}).dump(),
                      "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
}

// A request with neither header passes, as from a program that is no browser. An Origin must name
// the same host and port: archive.example.net passes, while a sibling name, port 8443 and the null
// of an opaque origin do not. A cross-site Sec-Fetch-Site is enough for a refusal without any
// Origin.
INSTANTIATE_TEST_SUITE_P(
    Origins, RequestOrigins,
    ::testing::Values(
        Origin{"NoBrowser", {}, true},
        Origin{"ThePage",
               {{"Origin", "https://archive.example.net"}, {"Sec-Fetch-Site", "same-origin"}},
               true},
        Origin{"ThePageOfABrowserWithoutFetchMetadata",
               {{"Origin", "https://archive.example.net"}},
               true},
        Origin{"AnotherSite",
               {{"Origin", "https://evil.example"}, {"Sec-Fetch-Site", "cross-site"}},
               false},
        Origin{"AnotherSiteOfTheSameDomain",
               {{"Origin", "https://other.example.net"}, {"Sec-Fetch-Site", "same-site"}},
               false},
        Origin{"AnotherSiteWithoutFetchMetadata", {{"Origin", "https://evil.example"}}, false},
        Origin{"AnotherPortOfTheHost", {{"Origin", "https://archive.example.net:8443"}}, false},
        Origin{"AnOpaqueOrigin", {{"Origin", "null"}}, false},
        Origin{"FetchMetadataWithoutOrigin", {{"Sec-Fetch-Site", "cross-site"}}, false}),
    [](const auto &info) { return std::string(info.param.name); });

// A page on another site, in a real browser, posts the forms a visitor's
// browser would send for it: its own user's sign-in, a sign-out.
class CrossSitePages : public ServerFixture
{
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        // Reads page_ at each request, so a test sets the page's text before it opens the browser
        // on it.
        other_.Get("/", [this](const httplib::Request &, httplib::Response &response) {
            response.set_content(page_, "text/html; charset=utf-8");
        });
        // Bound here and not in the thread, so the port is known before any test builds an address
        // from it.
        otherPort_ = other_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(otherPort_, 0);
        // listen_after_bind blocks until stop() is called, hence the thread.
        serving_ = std::thread([this] { other_.listen_after_bind(); });
        database_.archive().transact([](pqxx::work &work) {
            archive::addUser(work, {"ana", Role::Viewer}, "s3nha-longa");
            archive::addUser(work, {"intruso", Role::Viewer}, "do-intruso");
        });
    }
    void TearDown() override
    {
        // Stopping first lets the thread's listen return; the join would otherwise wait forever.
        other_.stop();
        // Not joinable if SetUp ended at its assertion, before the thread was started.
        if (serving_.joinable())
            serving_.join();
        ServerFixture::TearDown();
    }
    // The other site's page posts a form to the archive as it opens.
    void otherSitePosts(WebDriver &browser, const std::string &path, const std::string &fields)
    {
        page_ = "<!DOCTYPE html><form method=post action=\"" + archive() + path + "\">" + fields +
                "</form><script>document.forms[0].submit()</script>";
        // The archive is opened as localhost and this page as 127.0.0.1. A different port alone
        // would not make it another site to a browser.
        browser.open("http://127.0.0.1:" + std::to_string(otherPort_) + "/");
        browser.waitFor("return location.host === '" + archive().substr(7) + "'");
    }
    std::string archive() const { return "http://localhost:" + std::to_string(port()); }
    // Who the browser is signed in as, asked by the archive's own page.
    std::string signedInAs(WebDriver &browser)
    {
        // Any path of the archive gives the script its origin and cookies; the style sheet does so
        // without running the page's own script.
        browser.open(archive() + "/page.css");
        // The third argument of open makes the request synchronous, so the script can return its
        // answer directly. An empty string means that nobody is signed in.
        const auto me = browser.run(
            "const request = new XMLHttpRequest(); request.open('GET', '/api/me', false);"
            "request.send(); return request.status === 200 ? JSON.parse(request.responseText).user"
            " : '';");
        return me.is_string() ? me.get<std::string>() : "";
    }
    void signInOnThePage(WebDriver &browser)
    {
        browser.open(archive() + "/");
        // The page's script shows and hides the form, so its state is waited for before typing and
        // again after the click.
        ASSERT_TRUE(browser.waitFor("return !document.getElementById('login').hidden"));
        browser.type(browser.find("#login input[name=user]"), "ana");
        browser.type(browser.find("#login input[name=password]"), "s3nha-longa");
        browser.click(browser.find("#login button"));
        ASSERT_TRUE(browser.waitFor("return document.getElementById('login').hidden"));
    }

    httplib::Server other_;
    int otherPort_ = -1;
    std::thread serving_;
    std::string page_;
};

TEST_F(CrossSitePages, CannotSignTheirVisitorInAsAnotherUser)
{
    WebDriver browser(1000, 800);
    ASSERT_EQ(browser.failure(), "");
    // The user and password are those SetUp added, so the sign-in would succeed if it came from
    // the archive's page.
    otherSitePosts(browser, "/login",
                   "<input name=user value=intruso><input name=password value=do-intruso>");
    EXPECT_EQ(signedInAs(browser), "");
    // Checked in the database too: a session could have been made even if the browser had not kept
    // its cookie.
    EXPECT_EQ(count("SELECT count(*) FROM sessions"), 0);
}

TEST_F(CrossSitePages, CannotSignTheirVisitorOut)
{
    WebDriver browser(1000, 800);
    ASSERT_EQ(browser.failure(), "");
    signInOnThePage(browser);
    // Makes sure there is a session to lose before the other page tries to end it.
    ASSERT_EQ(signedInAs(browser), "ana");
    otherSitePosts(browser, "/logout", "");
    EXPECT_EQ(signedInAs(browser), "ana");
}

// The archive's own page still signs in and out.
TEST_F(CrossSitePages, TheArchivesPageSignsInAndOut)
{
    WebDriver browser(1000, 800);
    ASSERT_EQ(browser.failure(), "");
    signInOnThePage(browser);
    EXPECT_EQ(signedInAs(browser), "ana");
    // signedInAs left the browser on the style sheet, which has no sign-out button.
    browser.open(archive() + "/");
    ASSERT_TRUE(browser.waitFor("return !document.getElementById('logout').hidden"));
    browser.click(browser.find("#logout"));
    ASSERT_TRUE(browser.waitFor("return !document.getElementById('login').hidden"));
    EXPECT_EQ(signedInAs(browser), "");
}

} // namespace
