// SPDX-License-Identifier: Apache-2.0
#include "pagefixture.h"

#include "archive/accounts.h"
#include "audiofile/formats.h"
#include "filebytes.h"
#include "wav/wavwriter.h"

#include <cmath>
#include <fstream>

// Drives the archive's page through a WebDriver browser and prepares what such a test needs:
// accounts written straight to the test database, and a short tone encoded as an audio file. A
// test adds an account, opens the page until its sign-in form shows, signs in, then waits for the
// rows; signing in itself waits for nothing. A wait that runs out comes back as a failed assertion
// with the browser's own message, for the caller's ASSERT or EXPECT to report.
void Page::keepScreenshot(WebDriver &browser, const std::string &name)
{
    const std::string png = browser.screenshot();
    // A PNG starts with the byte 0x89 and then these three letters. The file is written even when
    // the check fails.
    EXPECT_EQ(png.substr(1, 3), "PNG") << name;
    std::filesystem::create_directories(SCREENSHOT_FOLDER);
    std::ofstream(std::filesystem::path(SCREENSHOT_FOLDER) / name, std::ios::binary) << png;
}

void Page::addViewer()
{
    database_.archive().transact([](pqxx::work &work) {
        // signIn types this same password whatever user it is given, so the three accounts must
        // share it.
        archive::addUser(work, {"ana", archive::Role::Viewer}, "s3nha-longa");
    });
}

void Page::addAdmin()
{
    database_.archive().transact([](pqxx::work &work) {
        archive::addUser(work, {"rui", archive::Role::Admin}, "s3nha-longa");
    });
}

void Page::addAuditor()
{
    database_.archive().transact([](pqxx::work &work) {
        archive::addUser(work, {"lia", archive::Role::Auditor}, "s3nha-longa");
    });
}

::testing::AssertionResult Page::openPage(WebDriver &browser)
{
    browser.open("http://localhost:" + std::to_string(port()) + "/");
    if (!browser.waitFor("return !document.getElementById('login').hidden"))
        return ::testing::AssertionFailure() << browser.failure();
    return ::testing::AssertionSuccess();
}

void Page::signIn(WebDriver &browser, const std::string &user)
{
    browser.type(browser.find("#login input[name=user]"), user);
    browser.type(browser.find("#login input[name=password]"), "s3nha-longa");
    browser.click(browser.find("#login button"));
}

::testing::AssertionResult Page::waitForRows(WebDriver &browser, int rows)
{
    // The count must be exact, and the search must be showing: without that, waiting for 0 rows
    // would succeed before anyone had signed in.
    if (!browser.waitFor("return !document.getElementById('search').hidden && "
                         "document.querySelectorAll('#calls tbody tr').length == " +
                         std::to_string(rows)))
        return ::testing::AssertionFailure()
               << "not " << rows << " rows: " << browser.failure() << " "
               << browser.run("return document.getElementById('status').textContent").dump();
    return ::testing::AssertionSuccess();
}

std::vector<std::string> Page::axeViolations(WebDriver &browser)
{
    // Reported as if it were a violation, so that a test expecting an empty list fails instead of
    // passing unchecked.
    if (!std::filesystem::exists(AXE_SCRIPT))
        return {std::string("no axe-core at ") + AXE_SCRIPT +
                ": install the tests' npm modules (test.sh runs npm ci in tests/archive/axe)"};
    // A loaded page keeps axe as a global, so the script is injected once per load and again after
    // a reload.
    if (browser.run("return typeof axe") != "object")
        browser.run(fileBytes(AXE_SCRIPT));
    // WebDriver passes its callback as the last argument. Both outcomes hand it an array, so
    // anything else means that the script never finished.
    const nlohmann::json found = browser.runAsync(R"(
        const done = arguments[arguments.length - 1];
        axe.run(document).then(
            result => done(result.violations.map(rule => rule.id + ' (' + rule.impact + '): ' +
                rule.nodes.map(node => node.target.join(' ')).join(', '))),
            error => done(['axe failed: ' + error]));)");
    if (!found.is_array())
        return {"axe gave no answer: " + browser.failure()};
    return found.get<std::vector<std::string>>();
}

std::string toneRecording(const std::filesystem::path &folder, const std::string &format)
{
    const audiofile::Format &chosen = *audiofile::formatWithCode(format);
    const auto file = folder / ("tone" + std::string(chosen.extension));
    std::error_code error;
    auto writer = chosen.make(file, {.wavCoding = wav::format::ALaw}, error);
    // 12,000 samples make 1.5 s at 8,000 a second. The peak of 8000 is well inside 16 bits, so the
    // cast below cannot overflow.
    std::vector<std::int16_t> samples(12'000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(
            8000 * std::sin(2 * M_PI * 425 * static_cast<double>(i) / wav::kSampleRate));
    writer->append(samples);
    // Closed before the file is read back, so that the bytes returned are those of a finished
    // file.
    writer->close();
    std::string bytes = fileBytes(file);
    std::filesystem::remove(file);
    return bytes;
}
