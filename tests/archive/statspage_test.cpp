// SPDX-License-Identifier: Apache-2.0
#include "samplecalls.h"
#include "serverfixture.h"
#include "webdriver.h"

#include "archive/accounts.h"
#include "filebytes.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Drives the archive's statistics dashboard in a headless browser and compares what the page shows
// with stored calls whose counts are known. Each test stores the same 120 calls and the user ana,
// then signs in through the login form as that user, so sendSomeCalls must run before signIn, and
// signIn before openDashboard. openDashboard leaves the date filter on the three days the calls
// cover, one table row a day, which the tests read back by script. One test checks the charts, the
// figures and the site filter; the other runs axe-core at two window sizes.
class StatsPage : public ServerFixture
{
protected:
    void keepScreenshot(WebDriver &browser, const std::string &name)
    {
        const std::string png = browser.screenshot();
        // A PNG file opens with one non-text byte and then the letters PNG.
        EXPECT_EQ(png.substr(1, 3), "PNG") << name;
        std::filesystem::create_directories(SCREENSHOT_FOLDER);
        std::ofstream(std::filesystem::path(SCREENSHOT_FOLDER) / name, std::ios::binary) << png;
    }

    // Two sites' calls over three days of December: answered, busy and
    // cleared in the register phase, at hours of their own.
    void sendSomeCalls()
    {
        const auto recife = addSite("Recife");
        const auto natal = addSite("Natal");
        std::vector<calls::StoredCall> recifes;
        std::vector<calls::StoredCall> natals;
        for (int i = 0; i < 120; ++i) {
            // The remainder by 3 picks the day and, below, the site: i = 7 is a Recife call on
            // 2026-12-15 at 07:17, i = 3 a Natal call on the 14th at 13:13. So each day gets 40
            // calls, and Natal's 40 all fall on the 14th.
            const std::string day = "2026-12-1" + std::to_string(4 + i % 3);
            const std::string hour = (i % 10 < 5 ? "1" : "0") + std::to_string(i % 10);
            auto call = sampleCall(day + "T" + hour + ":" + std::to_string(10 + i % 40) + ":00Z",
                                   "81333" + std::to_string(i), "2000", i % 4 != 0);
            if (i % 7 == 0)
                call.call.bSignal.reset();
            call.call.board = 1 + i % 2;
            (i % 3 == 0 ? natals : recifes).push_back(call);
        }
        ASSERT_EQ(sendCalls(recife, recifes)->status, 200);
        ASSERT_EQ(sendCalls(natal, natals)->status, 200);
        database_.archive().transact([](pqxx::work &work) {
            archive::addUser(work, {"ana", archive::Role::Viewer}, "s3nha-longa");
        });
    }

    void signIn(WebDriver &browser)
    {
        browser.open("http://localhost:" + std::to_string(port()) + "/");
        ASSERT_TRUE(browser.waitFor("return !document.getElementById('login').hidden"))
            << browser.failure();
        browser.type(browser.find("#login input[name=user]"), "ana");
        browser.type(browser.find("#login input[name=password]"), "s3nha-longa");
        browser.click(browser.find("#login button"));
        ASSERT_TRUE(browser.waitFor("return !document.getElementById('search').hidden"))
            << browser.failure();
    }

    // Opens the dashboard on those days; how long its first chart took from
    // the click, in milliseconds.
    double openDashboard(WebDriver &browser)
    {
        // Kept on window so that a later script can read it; the time measured includes the
        // WebDriver calls that find and click the button.
        browser.run("window.openedAt = performance.now()");
        browser.click(browser.find("#showStats"));
        EXPECT_TRUE(browser.waitFor("return document.querySelector('#statsFilters select') && "
                                    "document.querySelectorAll('#statsTable tbody tr').length > 0"))
            << browser.failure();
        const double first = browser.run("return statsFirstChartAt - openedAt").get<double>();
        // The old rows are removed before the submit, or the wait for three rows could be met by
        // rows of the first load.
        browser.run("const form = document.getElementById('statsFilters');"
                    "form.elements.from.value = '2026-12-14';"
                    "form.elements.to.value = '2026-12-16';"
                    "document.getElementById('statsTable').tBodies[0].replaceChildren();"
                    "form.requestSubmit()");
        EXPECT_TRUE(
            browser.waitFor("return document.querySelectorAll('#statsTable tbody tr').length == 3"))
            << browser.failure();
        return first;
    }
};

// A supervisor opens the dashboard: the days' figures as charts and as
// numbers, of every site and of one; the charts come from the installed
// Chart.js.
TEST_F(StatsPage, ShowsTheSitesTrafficAsChartsAndNumbers)
{
    sendSomeCalls();
    WebDriver browser(1280, 1100);
    ASSERT_EQ(browser.failure(), "");
    signIn(browser);
    // Told, not held to: speed goals are the benchmarks'.
    std::printf("first chart drawn %.0f ms after the click\n", openDashboard(browser));
    EXPECT_EQ(browser.run("return statsCharts.length"), 4);
    EXPECT_EQ(browser.run("return [...document.querySelectorAll('#statsTable tbody tr')]"
                          ".map(row => row.children[1].textContent).join(',')"),
              "40,40,40");
    EXPECT_NE(browser.run("return document.getElementById('statsSizing').textContent")
                  .get<std::string>()
                  .find("No horário de pico"),
              std::string::npos);
    keepScreenshot(browser, "archive-stats.png");

    // Setting a select's value by script raises no change event, so it is dispatched by hand.
    browser.run("const form = document.getElementById('statsFilters');"
                "form.elements.site.value = 'Natal';"
                "form.elements.site.dispatchEvent(new Event('change'));"
                "document.getElementById('statsTable').tBodies[0].replaceChildren();"
                "form.requestSubmit()");
    ASSERT_TRUE(browser.waitFor("return document.querySelectorAll('#statsTable tbody tr')"
                                ".length == 3"))
        << browser.failure();
    // Natal's days without calls still have a row, with zero.
    EXPECT_EQ(browser.run("return [...document.querySelectorAll('#statsTable tbody tr')]"
                          ".map(row => row.children[1].textContent).join(',')"),
              "40,0,0");
    // Natal's calls are the multiples of 3, even and odd by turns, so both boards occur among
    // them.
    EXPECT_EQ(browser.run("return [...document.querySelector('#statsFilters select[name=trunk]')"
                          ".options].map(option => option.textContent).join(',')"),
              "Todos,Placa 1,Placa 2");
    EXPECT_EQ(browser.failure(), "");
}

// axe-core finds nothing wrong with the dashboard, on a phone's screen too.
TEST_F(StatsPage, IsAccessible)
{
    sendSomeCalls();
    const std::string axe = fileBytes(AXE_SCRIPT);
    ASSERT_FALSE(axe.empty()) << AXE_SCRIPT;
    for (const auto &[width, height] : {std::pair{1280, 1100}, std::pair{412, 915}}) {
        WebDriver browser(width, height);
        ASSERT_EQ(browser.failure(), "");
        signIn(browser);
        openDashboard(browser);
        if (width < 1000)
            keepScreenshot(browser, "archive-stats-phone.png");
        // The line break keeps the return out of any comment that might end the script; axe stays
        // on the page for the next call.
        browser.run(axe + "\nreturn true");
        // WebDriver waits for the returned promise, so run gives the finished list: one string per
        // broken rule, with the elements it concerns.
        const nlohmann::json violations = browser.run(
            "return axe.run(document.getElementById('stats')).then(result => "
            "result.violations.map(v => v.id + ': ' + v.nodes.map(n => n.target).join(' ')))");
        // A failed script gives null, which does not equal an empty array and so cannot pass for a
        // page without violations.
        EXPECT_EQ(violations, nlohmann::json::array()) << width << " pixels wide";
        EXPECT_EQ(browser.failure(), "");
    }
}

} // namespace
