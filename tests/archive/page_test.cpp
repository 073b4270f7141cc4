// SPDX-License-Identifier: Apache-2.0
#include "pagefixture.h"
#include "samplecalls.h"

#include "archive/credentials.h"
#include "calljson/calljson.h"
#include "e1/signalling/r2variant.h"
#include "format/signalling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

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
              "Início|Local|Canal|Sentido|Origem|Destino|Resultado|Sinal B|Duração|Pulsos|"
              "Gravação");
    EXPECT_EQ(browser.run("return document.querySelector('#calls td[data-label=Pulsos]')"
                          ".textContent"),
              "7");
    EXPECT_EQ(browser.failure(), "");
}

// A call row's cells by their column, as the page shows them.
std::string cellsOf(WebDriver &browser, int row)
{
    return browser
        .run("return [...document.querySelectorAll('#calls tbody tr')[" + std::to_string(row) +
             "].cells].map(cell => cell.dataset.label + '=' + cell.textContent).join('|')")
        .get<std::string>();
}

// In a viewer's time zone, a call reads as the window's browser reads it:
// the local time to the second with its zone, the channel, whether it was
// answered and apart what its B signal told, the conversation in minutes and
// seconds (tenths under a second); a wrong password is told in red, the
// count of calls found in the page's colour, in a live region.
TEST_F(Page, ACallReadsInTheViewersTimeWithItsResultInWords)
{
    const auto site = addSite("Recife");
    auto freeNotAnswered =
        sampleCall("2026-12-14T09:31:05.120Z", "8133334444", "8132221111", false);
    freeNotAnswered.call.bSignal = 1;
    auto brief = sampleCall("2026-12-14T10:00:00Z", "8199990000", "2001");
    brief.call.clear = *brief.call.answer + calls::milliseconds(600);
    brief.call.channel = 12;
    auto unknownSignal = sampleCall("2026-12-14T11:00:00Z", "8199990000", "2002", false);
    unknownSignal.call.bSignal = 12;
    ASSERT_EQ(sendCalls(site, {freeNotAnswered, brief, unknownSignal})->status, 200);
    addViewer();

    WebDriver browser(1280, 800);
    ASSERT_EQ(browser.failure(), "");
    browser.setTimeZone("America/Recife");
    ASSERT_TRUE(openPage(browser));
    const std::string ordinary = browser.run("return getComputedStyle(document.body).color");
    browser.type(browser.find("#login input[name=user]"), "ana");
    browser.type(browser.find("#login input[name=password]"), "errada");
    browser.click(browser.find("#login button"));
    ASSERT_TRUE(browser.waitFor("return document.getElementById('loginMessage').textContent == "
                                "'Usuário ou senha errados.'"));
    EXPECT_NE(browser.run("return getComputedStyle(document.getElementById('loginMessage')).color"),
              ordinary);
    browser.run("document.querySelectorAll('#login input').forEach(input => input.value = '')");
    signIn(browser);
    ASSERT_TRUE(waitForRows(browser, 3));
    EXPECT_EQ(cellsOf(browser, 2),
              "Início=14/12/2026, 06:31:05 BRT|Local=Recife|Canal=7|Sentido=entrada|"
              "Origem=8133334444|Destino=8132221111|Resultado=Não atendida|"
              "Sinal B=Linha de Assinante Livre com Tarifação|Duração=00:00|Pulsos=0|"
              "Gravação=—");
    EXPECT_EQ(cellsOf(browser, 1),
              "Início=14/12/2026, 07:00:00 BRT|Local=Recife|Canal=12|Sentido=entrada|"
              "Origem=8199990000|Destino=2001|Resultado=Atendida|"
              "Sinal B=Linha de Assinante Livre com Tarifação|Duração=00:00.6|Pulsos=0|"
              "Gravação=—");
    EXPECT_EQ(browser.run("return document.querySelector('#calls tbody tr td[data-label=\"Sinal "
                          "B\"]').textContent"),
              "B-12");

    // The count is said where a screen reader hears it, in the page's
    // ordinary colour.
    EXPECT_EQ(browser.run("const status = document.getElementById('status');"
                          "return status.closest('[aria-live]') === status && "
                          "status.getAttribute('role') === 'status' && status.textContent"),
              "3 chamadas.");
    EXPECT_EQ(browser.run("return getComputedStyle(document.getElementById('status')).color"),
              ordinary);
    EXPECT_EQ(browser.failure(), "");
}

// Each player and each download link is named after its call, so that a
// list of them reads as the calls they are.
TEST_F(Page, EachRecordingsPlayerAndLinkIsNamedAfterItsCall)
{
    const auto site = addSite("Recife");
    const std::string recording = toneRecording(recordings_);
    auto recorded = sampleCall("2026-12-14T09:31:05Z", "8133334444", "8132221111");
    recorded.recordingSha256 = archive::sha256Hex(recording);
    auto withheld = sampleCall("2026-12-14T10:00:00Z", "", "2001");
    withheld.call.callingNumberRestricted = true;
    withheld.recordingSha256 = recorded.recordingSha256;
    ASSERT_EQ(sendCalls(site, {recorded, withheld})->status, 200);
    for (const auto &call : {recorded, withheld})
        ASSERT_EQ(client()
                      .Put("/api/sites/recordings/" + std::to_string(call.id), site, recording,
                           "audio/wav")
                      ->status,
                  200);
    addViewer();

    WebDriver browser(1280, 800);
    ASSERT_EQ(browser.failure(), "");
    browser.setTimeZone("America/Recife");
    ASSERT_TRUE(openPage(browser));
    signIn(browser);
    ASSERT_TRUE(waitForRows(browser, 2));
    EXPECT_EQ(browser.run("return [...document.querySelectorAll('#calls audio')]"
                          ".map(audio => audio.getAttribute('aria-label')).join('|')"),
              "Gravação da chamada de número restrito para 2001, 14/12/2026, 07:00:00 BRT|"
              "Gravação da chamada de 8133334444 para 8132221111, 14/12/2026, 06:31:05 BRT");
    EXPECT_EQ(browser.run("return [...document.querySelectorAll('#calls tbody a')]"
                          ".map(link => link.textContent).join('|')"),
              "Baixar a gravação da chamada de número restrito para 2001, 14/12/2026, 07:00:00 "
              "BRT|Baixar a gravação da chamada de 8133334444 para 8132221111, 14/12/2026, "
              "06:31:05 BRT");
    EXPECT_EQ(browser.failure(), "");
}

// The page names a B signal's meaning in the window's words, signal by
// signal.
TEST_F(Page, NamesTheBSignalsAsTheWindowDoes)
{
    WebDriver browser(1280, 800);
    ASSERT_EQ(browser.failure(), "");
    ASSERT_TRUE(openPage(browser));
    for (int signal = kFirstBSignal; signal <= kLastBSignal; ++signal)
        EXPECT_EQ(browser.run("return bSignalText(" + std::to_string(signal) + ")"),
                  bSignalMeaning(signal))
            << signal;
    EXPECT_EQ(browser.run("return bSignalText(null)"), "");
    EXPECT_EQ(browser.run("return bSignalText(9)"), "B-9");
}

// A call's B signal reads in the call's own variant, in the words the
// window's browser has for its meaning: China's B-5 is an unallocated
// number, Brazil's a free line; Mexico's B-7 means nothing.
TEST_F(Page, ACallsBSignalReadsInItsVariant)
{
    const auto site = addSite("Recife");
    auto chinese = sampleCall("2026-12-14T09:00:00Z", "8133334444", "2000", false);
    chinese.call.bSignal = 5;
    chinese.call.variant = "cn";
    auto brazilian = sampleCall("2026-12-14T09:01:00Z", "8133334444", "2001", false);
    brazilian.call.bSignal = 5;
    auto mexican = sampleCall("2026-12-14T09:02:00Z", "8133334444", "2002", false);
    mexican.call.bSignal = 7;
    mexican.call.variant = "mx";
    ASSERT_EQ(sendCalls(site, {chinese, brazilian, mexican})->status, 200);
    addViewer();

    WebDriver browser(1280, 800);
    ASSERT_EQ(browser.failure(), "");
    ASSERT_TRUE(openPage(browser));
    signIn(browser);
    ASSERT_TRUE(waitForRows(browser, 3));
    EXPECT_EQ(browser.run("return [...document.querySelectorAll('#calls td[data-label=\"Sinal "
                          "B\"]')].map(cell => cell.textContent).join('|')"),
              std::string("B-7|") + bSignalMeaning(static_cast<int>(e1::GroupB::FreeNotCharged)) +
                  "|" + bSignalMeaning(static_cast<int>(e1::GroupB::Unallocated)));
    EXPECT_EQ(browser.failure(), "");
}

// Sair ends the session: the page asks who signs in, and the archive no
// longer knows the browser.
TEST_F(Page, SigningOutEndsTheSession)
{
    addViewer();
    WebDriver browser(1280, 800);
    ASSERT_EQ(browser.failure(), "");
    ASSERT_TRUE(openPage(browser));
    signIn(browser);
    ASSERT_TRUE(waitForRows(browser, 0));
    browser.click(browser.find("#logout"));
    ASSERT_TRUE(browser.waitFor("return !document.getElementById('login').hidden && "
                                "document.getElementById('search').hidden"));
    EXPECT_EQ(browser.runAsync("const done = arguments[arguments.length - 1];"
                               "fetch('/api/me').then(answer => done(answer.status))"),
              401);
    EXPECT_EQ(count("SELECT count(*) FROM sessions"), 0);
}

// The dates of the filter are the viewer's days: "to" takes its whole day.
TEST_F(Page, TheFiltersDatesAreTheViewersDays)
{
    WebDriver browser(1280, 800);
    ASSERT_EQ(browser.failure(), "");
    browser.setTimeZone("America/Recife");
    ASSERT_TRUE(openPage(browser));
    EXPECT_EQ(browser.run("const form = document.getElementById('filters');"
                          "form.elements.from.value = '2026-12-14';"
                          "form.elements.to.value = '2026-12-14';"
                          "return filterQuery(form).toString()"),
              "from=2026-12-14T03%3A00%3A00.000Z&to=2026-12-15T03%3A00%3A00.000Z");
}

// A number typed as people write it, with spaces, brackets and dashes,
// is searched by its digits.
TEST_F(Page, ANumberWrittenWithSeparatorsIsSearchedByItsDigits)
{
    const auto site = addSite("Recife");
    ASSERT_EQ(sendCalls(site, {sampleCall("2026-12-14T09:31:05Z", "8133334444", "8132221111"),
                               sampleCall("2026-12-14T11:00:00Z", "8199990000", "2001")})
                  ->status,
              200);
    addViewer();

    WebDriver browser(1280, 800);
    ASSERT_EQ(browser.failure(), "");
    ASSERT_TRUE(openPage(browser));
    signIn(browser);
    ASSERT_TRUE(browser.waitFor("return document.querySelectorAll('#calls tbody tr').length == 2"))
        << browser.failure();
    browser.type(browser.find("#filters input[name=number]"), "(81) 3333-4444");
    browser.click(browser.find("#filters button"));
    ASSERT_TRUE(browser.waitFor("return document.querySelectorAll('#calls tbody tr').length == 1"))
        << browser.failure();
    EXPECT_EQ(browser.run("return document.getElementById('status').classList.contains('error')"),
              false);
    EXPECT_EQ(browser.failure(), "");
}

} // namespace
