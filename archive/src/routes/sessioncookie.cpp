// SPDX-License-Identifier: Apache-2.0
#include "routes/sessioncookie.h"

#include <httplib.h>

#include <algorithm>

namespace archive {

namespace {
// Reads the session's id out of a request's Cookie header and writes the Set-Cookie value that
// keeps or removes it. Both sides use this one name, so a cookie set by one is found by the other.
constexpr const char *kSessionCookie = "e1archive_session";
} // namespace

std::optional<std::string> sessionCookie(const httplib::Request &request)
{
    const std::string cookies = request.get_header_value("Cookie");
    const std::string name = std::string(kSessionCookie) + '=';
    std::size_t at = 0;
    while (at < cookies.size()) {
        while (at < cookies.size() && cookies[at] == ' ')
            ++at;
        // The last cookie has no semicolon after it: the search's npos is cut to the text's
        // length.
        const std::size_t end = std::min(cookies.find(';', at), cookies.size());
        // The name is compared with its equals sign, so a longer name that starts alike does not
        // match. In "a=1; e1archive_session=abc" the second cookie starts at 5 and ends at 26, and
        // its value is the 3 characters from 23.
        if (cookies.compare(at, name.size(), name) == 0)
            return cookies.substr(at + name.size(), end - at - name.size());
        at = end + 1;
    }
    return std::nullopt;
}

std::string sessionCookieHeader(const std::string &value, bool expired)
{
    // Secure: the archive is reached through TLS (browsers also keep such a
    // cookie for http://localhost).
    return std::string(kSessionCookie) + '=' + value +
           "; HttpOnly; Secure; SameSite=Strict; Path=/" + (expired ? "; Max-Age=0" : "");
}

} // namespace archive
