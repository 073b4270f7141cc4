// SPDX-License-Identifier: Apache-2.0
#include "webdriver.h"

#include "loopbackport.h"

#include <sodium.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <vector>

// Controls a Chromium browser through chromedriver, speaking the WebDriver protocol as JSON over
// loopback HTTP. The constructor starts the driver, waits until it is ready and opens a session;
// the destructor ends both. Commands go through call(), with the session's id in the path, and get
// the reply's value back. A failed request gives null and leaves its reason in failure_, which
// later successes do not clear, so a check at the end still sees an earlier failure.
extern char **environ;

namespace {

using nlohmann::json;

// WebDriver's fixed key for an element reference in JSON; find() takes the element's id from under
// it.
constexpr const char *kElementKey = "element-6066-11e4-a52e-4f735466cecf";

} // namespace

WebDriver::WebDriver(int width, int height) : port_(freeLoopbackPort())
{
    const std::string portOption = "--port=" + std::to_string(port_);
    std::vector<char *> arguments = {const_cast<char *>("chromedriver"),
                                     const_cast<char *>(portOption.c_str()),
                                     const_cast<char *>("--silent"), nullptr};
    if (::posix_spawnp(&driver_, "chromedriver", nullptr, nullptr, arguments.data(), environ) !=
        0) {
        // The destructor signals only a positive pid; kill with -1 would reach every process the
        // user may signal.
        driver_ = -1;
        failure_ = "chromedriver cannot be started (Debian's chromium-driver)";
        return;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        httplib::Client http("127.0.0.1", port_);
        if (const auto status = http.Get("/status"); status && status->status == 200)
            break;
        if (std::chrono::steady_clock::now() > until) {
            failure_ = "chromedriver did not answer within 30 s";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // No sandbox: the tests may run as root, which Chromium's sandbox refuses.
    const json options = {
        {"binary", "/usr/bin/chromium"},
        {"args",
         {"--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
          "--autoplay-policy=no-user-gesture-required", "--mute-audio",
          "--window-size=" + std::to_string(width) + "," + std::to_string(height)}}};
    const json session =
        call("POST", "/session",
             {{"capabilities",
               {{"alwaysMatch", {{"browserName", "chrome"}, {"goog:chromeOptions", options}}}}}});
    // A failed call has already set failure_, and that reason is kept; the message here is for a
    // reply without a session id.
    if (session.is_object() && session.contains("sessionId"))
        session_ = session["sessionId"].get<std::string>();
    else if (failure_.empty())
        failure_ = "no browser session: " + session.dump();
}

WebDriver::~WebDriver()
{
    // Ending the session first lets chromedriver close the browser before it is itself ended.
    if (!session_.empty())
        call("DELETE", "/session/" + session_);
    if (driver_ > 0) {
        ::kill(driver_, SIGTERM);
        ::waitpid(driver_, nullptr, 0);
    }
}

json WebDriver::call(const std::string &method, const std::string &path, const json &body)
{
    httplib::Client http("127.0.0.1", port_);
    // Scripts and page loads are answered only when done, which may take long.
    http.set_read_timeout(std::chrono::seconds(60));
    const std::string text = body.dump();
    const auto answer = method == "GET"      ? http.Get(path)
                        : method == "DELETE" ? http.Delete(path)
                                             : http.Post(path, text, "application/json");
    if (!answer) {
        failure_ = method + " " + path + ": chromedriver did not answer";
        return nullptr;
    }
    // With exceptions off, bad JSON gives a discarded value, handled as a failure below.
    const json parsed = json::parse(answer->body, nullptr, false);
    if (parsed.is_discarded() || !parsed.contains("value")) {
        failure_ = method + " " + path + ": " + answer->body;
        return nullptr;
    }
    // WebDriver's errors also come under value, with the reason in it.
    if (answer->status != 200) {
        failure_ = method + " " + path + ": " + parsed["value"].dump();
        return nullptr;
    }
    // Commands such as a click have null as their value on success too, so null alone does not
    // mean failure.
    return parsed["value"];
}

void WebDriver::open(const std::string &address)
{
    call("POST", "/session/" + session_ + "/url", {{"url", address}});
}

std::string WebDriver::find(const std::string &selector)
{
    const json found = call("POST", "/session/" + session_ + "/element",
                            {{"using", "css selector"}, {"value", selector}});
    // Without a match the reply is an error, so the result is an empty string.
    return found.is_object() && found.contains(kElementKey) ? found[kElementKey].get<std::string>()
                                                            : std::string();
}

void WebDriver::type(const std::string &element, const std::string &text)
{
    call("POST", "/session/" + session_ + "/element/" + element + "/value", {{"text", text}});
}

void WebDriver::click(const std::string &element)
{
    call("POST", "/session/" + session_ + "/element/" + element + "/click");
}

void WebDriver::press(const std::string &keys)
{
    json actions = json::array();
    // A key is one UTF-8 character: WebDriver's codes are in U+E000-U+F8FF.
    for (std::size_t at = 0; at < keys.size();) {
        // The lead byte tells the length: for the letter a followed by U+E007 the bytes are 61 EE
        // 80 87, so the steps are 1 and 3, and four actions result.
        std::size_t length = 1;
        const auto lead = static_cast<unsigned char>(keys[at]);
        if (lead >= 0xF0)
            length = 4;
        else if (lead >= 0xE0)
            length = 3;
        else if (lead >= 0xC0)
            length = 2;
        const std::string key = keys.substr(at, length);
        actions.push_back({{"type", "keyDown"}, {"value", key}});
        actions.push_back({{"type", "keyUp"}, {"value", key}});
        at += length;
    }
    call("POST", "/session/" + session_ + "/actions",
         {{"actions", {{{"type", "key"}, {"id", "keyboard"}, {"actions", actions}}}}});
}

void WebDriver::pressShifted(const std::string &key)
{
    // WebDriver's code for Shift, held down around the whole key press.
    const std::string shift = "\uE008";
    const json actions = json::array({{{"type", "keyDown"}, {"value", shift}},
                                      {{"type", "keyDown"}, {"value", key}},
                                      {{"type", "keyUp"}, {"value", key}},
                                      {{"type", "keyUp"}, {"value", shift}}});
    call("POST", "/session/" + session_ + "/actions",
         {{"actions", {{{"type", "key"}, {"id", "keyboard"}, {"actions", actions}}}}});
}

void WebDriver::setTimeZone(const std::string &zone)
{
    // A Chrome DevTools command, passed on by chromedriver; it is not part of the WebDriver
    // standard.
    call("POST", "/session/" + session_ + "/goog/cdp/execute",
         {{"cmd", "Emulation.setTimezoneOverride"}, {"params", {{"timezoneId", zone}}}});
}

json WebDriver::run(const std::string &script)
{
    // The script is run as a function body, so it must use return to give a value.
    return call("POST", "/session/" + session_ + "/execute/sync",
                {{"script", script}, {"args", json::array()}});
}

json WebDriver::runAsync(const std::string &script)
{
    // With no arguments passed, arguments[0] is the callback the script must call to give its
    // result.
    return call("POST", "/session/" + session_ + "/execute/async",
                {{"script", script}, {"args", json::array()}});
}

bool WebDriver::waitFor(const std::string &script, std::chrono::seconds bound)
{
    const auto until = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < until) {
        // Only the boolean true ends the wait: 1 or a string does not, and a failed script, which
        // gives null, is tried again.
        if (run(script) == json(true))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

std::string WebDriver::screenshot()
{
    const json encoded = call("GET", "/session/" + session_ + "/screenshot");
    if (!encoded.is_string())
        return {};
    const std::string text = encoded.get<std::string>();
    // Base64 turns four characters into at most three bytes, so the text's own length is room
    // enough; the resize below cuts the rest, for example from 8 to 6.
    std::string png(text.size(), '\0');
    std::size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char *>(png.data()), png.size(), text.data(),
                          text.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        return {};
    png.resize(length);
    return png;
}
