// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>

#include <sys/types.h>

// A headless Chromium driven through ChromeDriver's WebDriver API, as a
// user's browser on a page: it opens addresses, types into and clicks the
// elements CSS selectors find, runs scripts and takes screenshots.
class WebDriver final
{
public:
    // Starts ChromeDriver and a browser whose window has the size given;
    // failure() says why when either could not start.
    WebDriver(int width, int height);
    ~WebDriver();
    WebDriver(const WebDriver &) = delete;
    WebDriver &operator=(const WebDriver &) = delete;

    // Empty once the browser is ready.
    const std::string &failure() const { return failure_; }

    void open(const std::string &address);
    // The first element the selector finds, or "" when none.
    std::string find(const std::string &selector);
    void type(const std::string &element, const std::string &text);
    void click(const std::string &element);
    // Presses and releases each key in turn, as a keyboard does, on the
    // element that has the focus: characters, or WebDriver's codes for the
    // others (kTab, kEnter, ...).
    void press(const std::string &keys);
    static constexpr const char *kTab = "\uE004";
    static constexpr const char *kEnter = "\uE007";
    static constexpr const char *kSpace = "\uE00D";
    // Presses the key with Shift held down: Shift+Tab goes back.
    void pressShifted(const std::string &key);
    // The time zone the page sees, an IANA name (America/Recife).
    void setTimeZone(const std::string &zone);
    // What the script returns (its body, as a function's).
    nlohmann::json run(const std::string &script);
    // What the script hands to its last argument, a callback, as it ends.
    nlohmann::json runAsync(const std::string &script);
    // Whether the script returned true within the bound (a guard against
    // hanging, not a measure).
    bool waitFor(const std::string &script, std::chrono::seconds bound = std::chrono::seconds(30));
    // The window's content as PNG bytes.
    std::string screenshot();

private:
    // The answer's "value"; a WebDriver error becomes failure_ and null.
    nlohmann::json call(const std::string &method, const std::string &path,
                        const nlohmann::json &body = nlohmann::json::object());

    pid_t driver_ = -1;
    int port_ = 0;
    std::string session_;
    std::string failure_;
};
