// SPDX-License-Identifier: Apache-2.0
// The page's live view of the sites' trunks ("Troncos") in a headless
// Chromium: every site's channels in words on their colours, a silent site
// told with its last contact, a change at a site shown as it comes, a
// trunk's alarms listed with their durations; axe-core finds nothing wrong.
#include "pagefixture.h"

#include "archive/accounts.h"
#include "livestate/statusjson.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using nlohmann::json;

constexpr calls::Time kAt = calls::seconds(1'800'000'000);

struct ScreenCase
{
    const char *name;
    int width;
    int height;
};

// Two sites, Recife's trunk with calls in every state and a remote alarm.
class LiveSites : public Page
{
protected:
    void SetUp() override
    {
        Page::SetUp();
        addViewer();
        recife_ = addSite("Recife");
        addSite("<i>Olinda</i>");
        trunk_.lineSignal(kAt, 0, 1, 0b0001);
        trunk_.digit(kAt + 1, 0, 1, '4');
        trunk_.lineSignal(kAt + 2, 0, 2, 0b0001);
        trunk_.callIdentified(kAt + 3, 2, calls::Direction::Incoming, "8133334444", "2105");
        trunk_.lineSignal(kAt + 4, 1, 2, 0b0101);
        trunk_.lineSignal(kAt + 5, 1, 3, 0b1101);
        trunk_.lineSignal(kAt + 6, 1, 4, 0b0001);
        trunk_.loggerStatus(kAt + 7, 4, 1);
        trunk_.alarm(kAt + 8, 2, 2, true);
        feed({{"snapshot", true}, {"trunks", {livestate::trunkJson(trunk_, kAt + 9)}}});
    }
    void feed(const json &body)
    {
        const auto answer =
            client().Post("/api/sites/live", recife_, body.dump(), "application/json");
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->status, 200) << answer->body;
    }
    static std::string textOf(const std::string &selector)
    {
        return "return document.querySelector('" + selector + "').textContent";
    }
    // Whether the page's streams have all closed within 10 s, as the
    // archive's metrics tell.
    bool waitForNoStreams()
    {
        const httplib::Headers scraper = addScraper("streams-" + std::to_string(++scrapers_));
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            const auto metrics = client().Get("/metrics", scraper);
            if (metrics &&
                metrics->body.find("e1logger_archive_live_streams 0\n") != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    httplib::Headers recife_;
    livestate::Trunk trunk_{1, "Placa 1"};
    int scrapers_ = 0;
};

class LivePage : public LiveSites, public ::testing::WithParamInterface<ScreenCase>
{
};

TEST_P(LivePage, ShowsEverySitesTrunksAsTheyChange)
{
    WebDriver browser(GetParam().width, GetParam().height);
    ASSERT_EQ(browser.failure(), "");
    ASSERT_TRUE(openPage(browser));
    signIn(browser);
    ASSERT_TRUE(browser.waitFor("return !document.getElementById('search').hidden"));
    // Troncos is one of the page's views, beside the calls.
    browser.click(browser.find("#showLive"));
    EXPECT_EQ(
        browser.run("return document.getElementById('showLive').getAttribute('aria-pressed')"),
        "true");
    EXPECT_EQ(browser.run("return document.getElementById('search').hidden"), true);
    ASSERT_TRUE(
        browser.waitFor("return document.querySelectorAll('#liveSites .site').length == 2"));
    ASSERT_TRUE(
        browser.waitFor("return document.querySelectorAll('#liveSites li.channel').length == 30"));

    const std::string recife = "#liveSites .site[data-site=\"Recife\"]";
    EXPECT_EQ(browser.run(textOf(recife + " li.channel:nth-child(1) .word")), "discando");
    EXPECT_EQ(browser.run(textOf(recife + " li.channel:nth-child(2) .word")), "em conversação");
    EXPECT_EQ(browser.run(textOf(recife + " li.channel:nth-child(3) .word")), "bloqueado");
    EXPECT_EQ(browser.run(textOf(recife + " li.channel:nth-child(4) .word")), "chamando");
    EXPECT_EQ(browser.run(textOf(recife + " li.channel:nth-child(5) .word")), "livre");
    EXPECT_NE(browser.run(textOf(recife + " li.channel:nth-child(2) .details"))
                  .get<std::string>()
                  .find("de 8133334444, para 2105"),
              std::string::npos);
    EXPECT_NE(browser.run(textOf(recife + " .trunk p.alarm"))
                  .get<std::string>()
                  .find("Sentido PABX → rede: EM ALARME: alarme remoto (RAI)"),
              std::string::npos);
    // A site never heard is silent; its name, made to look like HTML, is text.
    const std::string olinda = "#liveSites .site[data-site=\"<i>Olinda</i>\"]";
    EXPECT_EQ(browser.run(textOf(olinda + " h3")), "<i>Olinda</i>");
    EXPECT_EQ(browser.run(textOf(olinda + " p.alarm")), "SEM CONTATO: nunca ouvido");
    EXPECT_EQ(axeViolations(browser), std::vector<std::string>());
    keepScreenshot(browser, std::string("archive-live-") + GetParam().name + ".png");

    // The call on channel 1 is answered at the site: the page shows it.
    const std::uint64_t seen = trunk_.version();
    trunk_.lineSignal(kAt + 20, 1, 1, 0b0101);
    feed({{"trunks", {livestate::trunkJson(trunk_, kAt + 20, seen)}}});
    EXPECT_TRUE(browser.waitFor("return document.querySelector('" + recife +
                                    " li.channel:nth-child(1) .word').textContent == "
                                    "'em conversação'",
                                std::chrono::seconds(5)));

    // The trunk's alarms, with their durations.
    const json alarms = {{"alarms",
                          {{{"id", 1},
                            {"trunk", 1},
                            {"span", 2},
                            {"kind", "los"},
                            {"start", "2026-12-14T09:00:00.000Z"},
                            {"end", "2026-12-14T09:02:05.000Z"}}}}};
    ASSERT_EQ(
        client().Post("/api/sites/alarms", recife_, alarms.dump(), "application/json")->status,
        200);
    browser.click(browser.find(recife + " .trunk button"));
    ASSERT_TRUE(browser.waitFor("return document.querySelectorAll('" + recife +
                                " .alarms tbody tr').length == 1"))
        << browser.run(textOf(recife + " .alarms"));
    EXPECT_EQ(browser.run(textOf(recife + " .alarms tbody tr td:nth-child(5)")), "02:05");
    EXPECT_EQ(browser.run(textOf(recife + " .alarms tbody tr td:nth-child(2)")),
              "perda de sinal (LOS)");
    EXPECT_EQ(axeViolations(browser), std::vector<std::string>()) << "the alarms listed";

    // Back to the calls: the live view is hidden and its stream closed, so
    // that it holds none of the archive's threads.
    browser.click(browser.find("#showCalls"));
    EXPECT_TRUE(browser.waitFor("return !document.getElementById('search').hidden && "
                                "document.getElementById('live').hidden"));
    EXPECT_TRUE(waitForNoStreams());
    EXPECT_EQ(browser.failure(), "");
}

// A viewer limited to a site sees its trunks only; an auditor sees no
// trunks at all, as no calls.
TEST_F(LiveSites, AViewerOfOneSiteSeesItsTrunksOnly)
{
    database_.archive().transact([](pqxx::work &work) {
        archive::addUser(work, {"bia", archive::Role::Viewer, {"<i>Olinda</i>"}}, "s3nha-longa");
    });
    addAuditor();
    WebDriver browser(1280, 800);
    ASSERT_EQ(browser.failure(), "");
    ASSERT_TRUE(openPage(browser));
    signIn(browser, "bia");
    ASSERT_TRUE(browser.waitFor("return !document.getElementById('search').hidden"));
    browser.click(browser.find("#showLive"));
    ASSERT_TRUE(browser.waitFor("return document.getElementById('live').dataset.updated !== "
                                "undefined"));
    EXPECT_EQ(browser.run("return [...document.querySelectorAll('#liveSites .site')]"
                          ".map(site => site.dataset.site).join()"),
              "<i>Olinda</i>");
    EXPECT_EQ(browser.run(textOf("#liveStatus")), "1 local.");

    browser.click(browser.find("#logout"));
    ASSERT_TRUE(browser.waitFor("return !document.getElementById('login').hidden"));
    EXPECT_TRUE(waitForNoStreams());
    signIn(browser, "lia");
    ASSERT_TRUE(browser.waitFor("return !document.getElementById('audit').hidden"));
    EXPECT_EQ(browser.run("return document.getElementById('showLive').hidden"), true);
    EXPECT_EQ(browser.failure(), "");
}

INSTANTIATE_TEST_SUITE_P(Screens, LivePage,
                         ::testing::Values(ScreenCase{"desktop", 1280, 800},
                                           ScreenCase{"phone", 412, 915}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
