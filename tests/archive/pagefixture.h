// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "serverfixture.h"
#include "webdriver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// The archive's page in a headless Chromium: the users who sign in, the
// page opened and signed into, its screenshots kept, axe-core's verdict.
class Page : public ServerFixture
{
protected:
    // Keeps the window's content for people to look at.
    void keepScreenshot(WebDriver &browser, const std::string &name);

    // ana, a viewer; rui, an admin; lia, an auditor; each with the
    // password "s3nha-longa".
    void addViewer();
    void addAdmin();
    void addAuditor();

    // Opens the page, which asks who signs in.
    ::testing::AssertionResult openPage(WebDriver &browser);
    // Signs in through the form, by its fields and button.
    void signIn(WebDriver &browser, const std::string &user = "ana");
    // Waits until the calls' search shows `rows` rows.
    ::testing::AssertionResult waitForRows(WebDriver &browser, int rows);

    // What axe-core finds wrong with the page as it is now, each as its
    // rule, its impact and the elements at fault; empty when nothing is.
    std::vector<std::string> axeViolations(WebDriver &browser);
};

// A second and a half of a 425 Hz tone, as a site records it: in WAV
// (A-law), or the format with the code.
std::string toneRecording(const std::filesystem::path &folder, const std::string &format = "wav");
