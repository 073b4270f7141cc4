// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <string>

namespace httplib {
struct Request;
}

namespace archive {

// The session's id from the request's cookies.
std::optional<std::string> sessionCookie(const httplib::Request &request);
// The Set-Cookie header's value that keeps the session's id, or with
// `expired` removes it.
std::string sessionCookieHeader(const std::string &value, bool expired);

} // namespace archive
