// SPDX-License-Identifier: Apache-2.0
#include "samplecalls.h"
#include "serverfixture.h"
#include "webdriver.h"

#include "archive/credentials.h"
#include "calljson/calljson.h"
#include "filebytes.h"
#include "wav/wavwriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

namespace {

using archive::Role;

// A second and a half of a 425 Hz tone, as a site records it.
std::string toneRecording(const std::filesystem::path &folder)
{
    const auto file = folder / "tone.wav";
    auto writer = wav::WavWriter::create(file, wav::format::ALaw);
    std::vector<std::int16_t> samples(12'000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(
            8000 * std::sin(2 * M_PI * 425 * static_cast<double>(i) / wav::kSampleRate));
    writer->append(samples);
    writer->close();
    std::string bytes = fileBytes(file);
    std::filesystem::remove(file);
    return bytes;
}

class Page : public ServerFixture
{
protected:
    // Keeps the window's content for people to look at.
    void keepScreenshot(WebDriver &browser, const std::string &name)
    {
        const std::string png = browser.screenshot();
        EXPECT_EQ(png.substr(1, 3), "PNG") << name;
        std::filesystem::create_directories(SCREENSHOT_FOLDER);
        std::ofstream(std::filesystem::path(SCREENSHOT_FOLDER) / name, std::ios::binary) << png;
    }

    void addViewer()
    {
        database_.archive().transact([](pqxx::work &work) {
            archive::addUser(work, {"ana", Role::Viewer}, "s3nha-longa");
        });
    }

    // Opens the page, which asks who signs in.
    ::testing::AssertionResult openPage(WebDriver &browser)
    {
        browser.open("http://localhost:" + std::to_string(port()) + "/");
        if (!browser.waitFor("return !document.getElementById('login').hidden"))
            return ::testing::AssertionFailure() << browser.failure();
        return ::testing::AssertionSuccess();
    }

    void signIn(WebDriver &browser)
    {
        browser.type(browser.find("#login input[name=user]"), "ana");
        browser.type(browser.find("#login input[name=password]"), "s3nha-longa");
        browser.click(browser.find("#login button"));
    }
};

// On a phone's screen a supervisor signs in, finds a caller by part of the
// number, and plays the call's recording to its end; a site's name made to
// look like HTML is shown as the text it is.
TEST_F(Page, ASupervisorSignsInFindsANumberAndPlaysItsRecordingToTheEnd)
{
    const auto site = addSite("Recife");
    const std::string recording = toneRecording(recordings_);
    auto recorded = sampleCall("2026-12-14T09:31:05Z", "8133334444", "8132221111");
    recorded.recordingSha256 = archive::sha256Hex(recording);
    const std::string hostile = "<img src=x onerror=alert(1)>";
    ASSERT_EQ(sendCalls(site, {recorded, sampleCall("2026-12-14T11:00:00Z", "8199990000", "2001")})
                  ->status,
              200);
    ASSERT_EQ(
        sendCalls(addSite(hostile), {sampleCall("2026-12-14T10:00:00Z", "8140401010", "3334")})
            ->status,
        200);
    ASSERT_EQ(client()
                  .Put("/api/sites/recordings/" + std::to_string(recorded.id), site, recording,
                       "audio/wav")
                  ->status,
              200);
    addViewer();

    WebDriver browser(412, 915);
    ASSERT_EQ(browser.failure(), "");
    ASSERT_TRUE(openPage(browser));
    keepScreenshot(browser, "archive-login.png");
    signIn(browser);
    ASSERT_TRUE(browser.waitFor("return !document.getElementById('search').hidden"))
        << browser.failure();

    browser.type(browser.find("#filters input[name=number]"), "3334");
    browser.click(browser.find("#filters button"));
    ASSERT_TRUE(browser.waitFor("return document.querySelectorAll('#calls tbody tr').length == 2"))
        << browser.failure();
    EXPECT_EQ(browser.run("return document.querySelectorAll('#calls tbody img').length"), 0);
    EXPECT_EQ(browser.run("return [...document.querySelectorAll('#calls tbody td')]"
                          ".some(cell => cell.textContent === '" +
                          hostile + "')"),
              true);
    keepScreenshot(browser, "archive-search.png");

    browser.run("document.querySelector('#calls audio').play()");
    ASSERT_TRUE(browser.waitFor("return document.querySelector('#calls audio').ended"))
        << browser.failure();
    EXPECT_NEAR(browser.run("return document.querySelector('#calls audio').duration").get<double>(),
                1.5, 0.01);
    keepScreenshot(browser, "archive-played.png");
    EXPECT_EQ(count("SELECT count(*) FROM audit WHERE action = 'play' AND user_name = 'ana'"), 1);
    EXPECT_EQ(browser.failure(), "");
}

// Each member of a call is shown by a column of the page or said to be left
// out, once: a column added to the store's table fails here until the page
// decides. The pulses have a column of their own.
TEST_F(Page, NamesEveryMemberOfACallOnceAndShowsThePulses)
{
    const auto site = addSite("Recife");
    auto metered = sampleCall("2026-12-14T09:31:05Z", "8133334444", "8132221111");
    metered.call.meteringPulses = 7;
    ASSERT_EQ(sendCalls(site, {metered})->status, 200);
    addViewer();

    WebDriver browser(1280, 800);
    ASSERT_EQ(browser.failure(), "");
    ASSERT_TRUE(openPage(browser));
    std::vector<std::string> named =
        browser.run("return columns.flatMap(column => column.members).concat(membersNotShown)");
    const nlohmann::json call = calls::callJson(metered);
    std::vector<std::string> members;
    for (const auto &[name, value] : call.items())
        members.push_back(name);
    std::ranges::sort(named);
    EXPECT_EQ(named, members);

    signIn(browser);
    ASSERT_TRUE(browser.waitFor("return document.querySelectorAll('#calls tbody tr').length == 1"))
        << browser.failure();
    EXPECT_EQ(browser.run("return [...document.querySelectorAll('#calls th')]"
                          ".map(title => title.textContent).join('|')"),
              "Início|Local|Sentido|Origem|Destino|Atendida|Duração (s)|Pulsos|Gravação");
    EXPECT_EQ(browser.run("return document.querySelector('#calls td[data-label=Pulsos]')"
                          ".textContent"),
              "7");
    EXPECT_EQ(browser.failure(), "");
}

} // namespace
