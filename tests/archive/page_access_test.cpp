// SPDX-License-Identifier: Apache-2.0
#include "pagefixture.h"
#include "samplecalls.h"

#include "archive/audit.h"
#include "archive/credentials.h"
#include "archive/deletions.h"
#include "archive/encryptedrecordings.h"
#include "archive/holds.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The page's accessibility and its use by keyboard alone, and the audit as
// an admin reads it.
class PageAccess : public Page
{
protected:
    // `count` calls of one site, a minute apart, the newest first recorded
    // (a tone of a second and a half), of a site whose name looks like HTML.
    void sendCalls(int count)
    {
        const auto site = addSite("<b>Recife</b>");
        const std::string recording = toneRecording(recordings_);
        std::vector<calls::StoredCall> sent;
        for (int i = 0; i < count; ++i) {
            auto call = sampleCall("2026-12-14T09:00:00Z", "81333" + std::to_string(10000 + i),
                                   std::to_string(2000 + i), i % 3 != 2);
            call.call.seizure += calls::seconds(60) * i;
            call.id = call.call.seizure / calls::milliseconds(1) * 1000;
            if (call.call.answer) {
                call.call.answer = call.call.seizure + calls::seconds(5);
                call.call.clear = *call.call.answer + calls::seconds(i);
                call.call.end = *call.call.clear + calls::seconds(1);
            }
            call.recordingSha256 = archive::sha256Hex(recording);
            sent.push_back(call);
        }
        ASSERT_EQ(ServerFixture::sendCalls(site, sent)->status, 200);
        ASSERT_EQ(client()
                      .Put("/api/sites/recordings/" + std::to_string(sent.back().id), site,
                           recording, "audio/wav")
                      ->status,
                  200);
    }

    // `count` entries of the user's, the oldest first: exports of a number.
    void writeAudit(const std::string &user, int count)
    {
        database_.archive().transact([&](pqxx::work &work) {
            for (int i = 0; i < count; ++i)
                archive::writeAudit(work, {user,
                                           {},
                                           archive::AuditAction::Export,
                                           std::nullopt,
                                           "number=" + std::to_string(8100 + i),
                                           {}});
        });
    }

    // What the privacy view lists: a deletion an admin ordered (of one of
    // the calls sent), a hold of a site and a period, and one of every site
    // released.
    void orderAndHold()
    {
        const archive::Actor vera{"vera", "127.0.0.1"};
        database_.archive().transact([&](pqxx::work &work) {
            archive::EncryptedRecordings recordings(archive::folderRecordings(recordings_), {});
            archive::orderDeletion(work, recordings,
                                   {"8133310003", {}, {}, "pedido do titular, protocolo 42"}, vera);
            archive::setHold(work,
                             {"8133310001", "<b>Recife</b>",
                              calls::parseUtc("2026-12-01T03:00:00Z"),
                              calls::parseUtc("2027-01-01T03:00:00Z")},
                             "processo 0001234", vera);
            const std::int64_t released =
                archive::setHold(work, {"8133310002", std::nullopt, std::nullopt, std::nullopt},
                                 "inquérito 77", vera);
            archive::releaseHold(work, released, "inquérito arquivado", vera);
        });
    }

    // Presses Tab, or Shift+Tab going `back`, until the element the selector
    // finds has the focus, at most `most` times: whether it came to have it.
    ::testing::AssertionResult tabTo(WebDriver &browser, const std::string &selector,
                                     bool back = false, int most = 30)
    {
        const std::string there =
            "return document.activeElement === document.querySelector('" + selector + "')";
        for (int pressed = 0; pressed < most && browser.run(there) != true; ++pressed) {
            if (back)
                browser.pressShifted(WebDriver::kTab);
            else
                browser.press(WebDriver::kTab);
        }
        if (browser.run(there) == true)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << selector << " not reached; at " << focused(browser);
    }

    std::string text(WebDriver &browser, const std::string &selector)
    {
        return browser.run("return document.querySelector('" + selector + "').textContent")
            .get<std::string>();
    }

    std::string focused(WebDriver &browser)
    {
        return browser
            .run("const at = document.activeElement;"
                 "return at.id || at.getAttribute('aria-label') || at.tagName")
            .get<std::string>();
    }

    std::string auditCount(WebDriver &browser)
    {
        return browser.run("return document.querySelectorAll('#auditEntries tbody tr').length")
            .dump();
    }
};

struct ScreenCase
{
    const char *name;
    int width;
    int height;
};

class Accessible : public PageAccess, public ::testing::WithParamInterface<ScreenCase>
{
};

// axe-core finds nothing wrong with the page signed out, signed in with
// calls found, and in the audit's view of an admin, on a desktop's screen
// and on a phone's.
TEST_P(Accessible, AxeFindsNoViolation)
{
    sendCalls(45);
    addAdmin();
    writeAudit("vera", 3);
    const std::string size = GetParam().name;

    WebDriver browser(GetParam().width, GetParam().height);
    ASSERT_EQ(browser.failure(), "");
    ASSERT_TRUE(openPage(browser));
    const std::string shown = "return ['skip', 'views', 'showAudit', 'logout', 'login', 'search', "
                              "'audit'].filter(id => document.getElementById(id)"
                              ".checkVisibility()).join(' ')";
    EXPECT_EQ(browser.run(shown), "login");
    EXPECT_EQ(axeViolations(browser), std::vector<std::string>()) << "signed out";
    keepScreenshot(browser, "archive-" + size + "-login.png");

    signIn(browser, "rui");
    ASSERT_TRUE(waitForRows(browser, 45));
    EXPECT_EQ(browser.run(shown), "skip views showAudit logout search");
    EXPECT_EQ(axeViolations(browser), std::vector<std::string>()) << "calls found";
    keepScreenshot(browser, "archive-" + size + "-calls.png");

    // vera's three entries, and rui's sign-in and search.
    browser.click(browser.find("#showAudit"));
    ASSERT_TRUE(
        browser.waitFor("return document.querySelectorAll('#auditEntries tbody tr').length == 5"));
    EXPECT_EQ(axeViolations(browser), std::vector<std::string>()) << "the audit";
    keepScreenshot(browser, "archive-" + size + "-audit.png");
    EXPECT_EQ(browser.failure(), "");
}

// axe-core finds nothing wrong with the privacy view, its deletions and
// holds listed, of an admin (its forms and releases) and of an auditor
// (the lists alone), on a desktop's screen and on a phone's.
TEST_P(Accessible, AxeFindsNoViolationInThePrivacyView)
{
    sendCalls(5);
    addAdmin();
    addAuditor();
    orderAndHold();
    const std::string size = GetParam().name;
    const std::string listed =
        "return document.querySelectorAll('#deletions tbody tr').length == 1 "
        "&& document.querySelectorAll('#holds tbody tr').length == 2";
    const std::string forms = "return ['deletionForm', 'holdForm', 'privacyResults', "
                              "'holdResults'].filter(id => document.getElementById(id)"
                              ".checkVisibility()).join(' ')";
    const std::string releases = "return document.querySelectorAll('#holds form.release').length";

    WebDriver admin(GetParam().width, GetParam().height);
    ASSERT_EQ(admin.failure(), "");
    admin.setTimeZone("America/Recife");
    ASSERT_TRUE(openPage(admin));
    signIn(admin, "rui");
    ASSERT_TRUE(waitForRows(admin, 4));
    admin.click(admin.find("#showPrivacy"));
    ASSERT_TRUE(admin.waitFor(listed));
    EXPECT_EQ(admin.run(forms), "deletionForm holdForm privacyResults holdResults");
    EXPECT_EQ(admin.run(releases), 1);
    EXPECT_EQ(axeViolations(admin), std::vector<std::string>()) << "an admin's privacy view";
    keepScreenshot(admin, "archive-" + size + "-privacy-admin.png");
    admin.run("document.getElementById('holdForm').scrollIntoView()");
    keepScreenshot(admin, "archive-" + size + "-privacy-admin-holds.png");
    EXPECT_EQ(admin.failure(), "");

    WebDriver auditor(GetParam().width, GetParam().height);
    ASSERT_EQ(auditor.failure(), "");
    auditor.setTimeZone("America/Recife");
    ASSERT_TRUE(openPage(auditor));
    signIn(auditor, "lia");
    ASSERT_TRUE(auditor.waitFor("return !document.getElementById('audit').hidden"));
    auditor.click(auditor.find("#showPrivacy"));
    ASSERT_TRUE(auditor.waitFor(listed));
    EXPECT_EQ(auditor.run(forms), "privacyResults holdResults");
    EXPECT_EQ(auditor.run(releases), 0);
    EXPECT_EQ(auditor.run("return document.querySelectorAll('#holds th').length"), 7);
    EXPECT_EQ(axeViolations(auditor), std::vector<std::string>()) << "an auditor's privacy view";
    keepScreenshot(auditor, "archive-" + size + "-privacy-auditor.png");
    EXPECT_EQ(auditor.failure(), "");
}

INSTANTIATE_TEST_SUITE_P(Screens, Accessible,
                         ::testing::Values(ScreenCase{"desktop", 1280, 800},
                                           ScreenCase{"phone", 412, 915}),
                         [](const auto &info) { return std::string(info.param.name); });

// A user of the keyboard alone signs in, finds the focus on the calls found,
// and plays the newest one with two keys; back on the page, the first Tab
// offers the skip link to the results, past the filters and the header.
TEST_F(PageAccess, ASignedInUserPlaysACallByKeysAlone)
{
    sendCalls(45);
    addViewer();

    WebDriver browser(1280, 800);
    ASSERT_EQ(browser.failure(), "");
    browser.setTimeZone("America/Recife");
    ASSERT_TRUE(openPage(browser));
    ASSERT_TRUE(browser.waitFor("return document.activeElement.name == 'user'"));
    browser.press("ana");
    browser.press(WebDriver::kTab);
    browser.press("s3nha-longa");
    browser.press(WebDriver::kEnter);
    ASSERT_TRUE(waitForRows(browser, 45));
    ASSERT_TRUE(browser.waitFor("return document.activeElement.id == 'results'"))
        << focused(browser);

    browser.press(WebDriver::kTab);
    EXPECT_EQ(focused(browser), "Gravação da chamada de 8133310044 para 2044, "
                                "14/12/2026, 06:44:00 BRT");
    browser.press(WebDriver::kSpace);
    ASSERT_TRUE(browser.waitFor("return document.activeElement.ended === true"))
        << browser
               .run("const audio = document.activeElement;"
                    "return [audio.tagName, audio.paused, audio.currentTime].join(' ')")
               .dump();
    EXPECT_EQ(count("SELECT count(*) FROM audit WHERE action = 'play' AND user_name = 'ana'"), 1);

    browser.open("http://localhost:" + std::to_string(port()) + "/");
    ASSERT_TRUE(waitForRows(browser, 45));
    browser.press(WebDriver::kTab);
    EXPECT_EQ(focused(browser), "skip");
    EXPECT_EQ(browser.run("return document.activeElement.textContent"), "Ir para os resultados");
    browser.press(WebDriver::kEnter);
    EXPECT_EQ(focused(browser), "results");
    browser.press(WebDriver::kTab);
    EXPECT_EQ(focused(browser), "Gravação da chamada de 8133310044 para 2044, "
                                "14/12/2026, 06:44:00 BRT");
    EXPECT_EQ(browser.failure(), "");
}

// An admin reads the audit on the page, a page of entries at a time and
// of one user; a viewer is not offered it.
TEST_F(PageAccess, AnAdminReadsTheAuditInPagesAndByUser)
{
    addViewer();
    addAdmin();
    writeAudit("vera", 60);
    writeAudit("bia", 2);

    {
        WebDriver viewer(1280, 800);
        ASSERT_EQ(viewer.failure(), "");
        ASSERT_TRUE(openPage(viewer));
        signIn(viewer);
        ASSERT_TRUE(waitForRows(viewer, 0));
        EXPECT_EQ(viewer.run("return document.getElementById('showAudit').checkVisibility()"),
                  false);
        EXPECT_EQ(viewer.run("return document.getElementById('showStats').checkVisibility()"),
                  true);
    }

    WebDriver browser(1280, 800);
    ASSERT_EQ(browser.failure(), "");
    browser.setTimeZone("America/Recife");
    ASSERT_TRUE(openPage(browser));
    signIn(browser, "rui");
    ASSERT_TRUE(waitForRows(browser, 0));
    browser.click(browser.find("#showAudit"));
    ASSERT_TRUE(
        browser.waitFor("return document.querySelectorAll('#auditEntries tbody tr').length == 50"))
        << auditCount(browser);
    EXPECT_EQ(browser.run("return document.getElementById('auditStatus').textContent"),
              "50 registros; há mais: \"Mais registros\" mostra os seguintes.");
    EXPECT_EQ(browser.run("return document.activeElement.id"), "auditResults");
    EXPECT_EQ(browser.run("return [...document.querySelector('#auditEntries tbody tr').cells]"
                          ".slice(1).map(cell => cell.textContent).join('|')"),
              "rui|busca|—|limit=50|127.0.0.1");
    EXPECT_EQ(browser.run("return document.querySelector('#auditEntries th').textContent"),
              "Quando");
    EXPECT_EQ(browser.run("return document.querySelector('#auditEntries td').textContent"
                          ".endsWith('BRT')"),
              true);

    // The 62 entries written, and the viewer's and rui's sign-ins and searches.
    browser.click(browser.find("#auditMore"));
    ASSERT_TRUE(
        browser.waitFor("return document.querySelectorAll('#auditEntries tbody tr').length == 66"))
        << auditCount(browser);
    EXPECT_EQ(browser.run("return document.getElementById('auditMore').hidden"), true);
    EXPECT_EQ(browser.run("return document.getElementById('auditStatus').textContent"),
              "66 registros.");

    browser.type(browser.find("#auditFilters input[name=user]"), "bia");
    browser.click(browser.find("#auditFilters button"));
    ASSERT_TRUE(
        browser.waitFor("return document.querySelectorAll('#auditEntries tbody tr').length == 2"))
        << auditCount(browser);
    EXPECT_EQ(browser.run("return document.getElementById('auditStatus').textContent"),
              "2 registros.");
    EXPECT_EQ(browser.failure(), "");
}

// An admin of the keyboard alone opens the privacy view from the header,
// goes back to the deletion's form and orders a number's calls deleted,
// then on to the hold's form and sets a hold of a site, and releases it in
// its row; the focus stays where the work goes on.
TEST_F(PageAccess, AnAdminOrdersADeletionAndSetsAndReleasesAHoldByKeysAlone)
{
    sendCalls(5);
    addAdmin();

    WebDriver browser(1280, 800);
    ASSERT_EQ(browser.failure(), "");
    browser.setTimeZone("America/Recife");
    ASSERT_TRUE(openPage(browser));
    ASSERT_TRUE(browser.waitFor("return document.activeElement.name == 'user'"));
    browser.press("rui");
    browser.press(WebDriver::kTab);
    browser.press("s3nha-longa");
    browser.press(WebDriver::kEnter);
    ASSERT_TRUE(waitForRows(browser, 5));

    // The header's buttons come first on the page, after the skip link.
    browser.open("http://localhost:" + std::to_string(port()) + "/");
    ASSERT_TRUE(waitForRows(browser, 5));
    // The admin's buttons show once the page knows the role.
    ASSERT_TRUE(browser.waitFor("return !document.getElementById('showPrivacy').hidden"));
    ASSERT_TRUE(tabTo(browser, "#showPrivacy", false, 8));
    browser.press(WebDriver::kEnter);
    ASSERT_TRUE(browser.waitFor("return document.activeElement.id == 'privacyResults'"))
        << focused(browser);
    ASSERT_TRUE(browser.waitFor("return document.getElementById('holdStatus').textContent == "
                                "'Nenhuma retenção legal.'"));

    ASSERT_TRUE(tabTo(browser, "#deletionForm input[name=number]", true, 12));
    browser.press("8133310003");
    ASSERT_TRUE(tabTo(browser, "#deletionForm input[name=reason]", false, 10));
    browser.press("pedido do titular, protocolo 42");
    browser.press(WebDriver::kEnter);
    ASSERT_TRUE(browser.waitFor(
        "return document.getElementById('privacyStatus').textContent.startsWith('Pedido ')"));
    EXPECT_EQ(text(browser, "#privacyStatus"),
              "Pedido 1: 1 chamadas apagadas no arquivo; os locais apagam as suas cópias no "
              "próximo contato.");
    EXPECT_EQ(browser.run("return document.querySelectorAll('#deletions tbody tr').length"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM calls WHERE ani = '8133310003'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM deletions WHERE ordered_by = 'rui' AND reason = "
                    "'pedido do titular, protocolo 42'"),
              1);

    ASSERT_TRUE(tabTo(browser, "#holdForm input[name=number]", false, 6));
    browser.press("8133310001");
    browser.press(WebDriver::kTab);
    EXPECT_EQ(focused(browser), "INPUT");
    browser.press("<b>Recife</b>");
    ASSERT_TRUE(tabTo(browser, "#holdForm input[name=reason]", false, 10));
    browser.press("processo 0001234");
    browser.press(WebDriver::kEnter);
    ASSERT_TRUE(browser.waitFor(
        "return document.getElementById('holdStatus').textContent.startsWith('Retenção ')"));
    EXPECT_EQ(text(browser, "#holdStatus"),
              "Retenção 1 em vigor: as chamadas do número ficam fora da retenção por local e dos "
              "apagamentos até que seja liberada.");
    EXPECT_EQ(browser.run("return [...document.querySelector('#holds tbody tr').cells]"
                          ".map(cell => cell.textContent).join('|').replace(/ em .*BRT/, '')"),
              "1|8133310001|<b>Recife</b>|todo o período|processo 0001234|por rui|em vigor|"
              "Motivo  Liberar a retenção 1");
    EXPECT_EQ(count("SELECT count(*) FROM holds WHERE number = '8133310001' AND site = "
                    "'<b>Recife</b>' AND set_by = 'rui' AND released_at IS NULL"),
              1);
    EXPECT_EQ(browser.run("return document.querySelector('#holdForm input[name=number]').value"),
              "");

    ASSERT_TRUE(tabTo(browser, "#holds form.release input[name=reason]", false, 4));
    browser.press("processo encerrado");
    browser.press(WebDriver::kEnter);
    ASSERT_TRUE(browser.waitFor(
        "return document.getElementById('holdStatus').textContent == 'Retenção 1 liberada.'"));
    EXPECT_EQ(focused(browser), "holdResults");
    EXPECT_EQ(browser.run("return document.querySelector('#holds tbody tr').cells[6].textContent"
                          ".replace(/ em .*BRT/, '')"),
              "liberada por rui: processo encerrado");
    EXPECT_EQ(browser.run("return document.querySelectorAll('#holds form.release').length"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM holds WHERE released_by = 'rui' AND release_reason = "
                    "'processo encerrado'"),
              1);
    EXPECT_EQ(browser.failure(), "");
}

} // namespace
