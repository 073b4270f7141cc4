// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <span>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace archive {

struct RequestContext;

// Who may use a route. The server checks it, in one place, before the
// route's handler runs: a handler is reached only by who may use it.
enum class Access {
    Anyone,
    User,    // a signed-in user, by the session's cookie; else 401
    Viewer,  // a user who sees calls: a viewer or an admin; an auditor 403
    Auditor, // a user who reads the audit: an auditor or an admin; a viewer 403
    Admin,   // a signed-in admin; another user 403, no session 401
    Site,    // a site, by its token as a bearer; else 401
    // a scraper of the metrics (e1archive --add-scraper), by its token as a
    // bearer; else 401
    Scraper,
};

// A PUT's body (a recording, up to gigabytes) reaches its handler as it
// comes; the others' bodies are read whole first.
enum class Method { Get, Post, Put };

using Handler = void (*)(const httplib::Request &request, httplib::Response &response,
                         RequestContext &context);

struct Route
{
    Method method;
    // A regular expression the request's whole path matches; its groups
    // are the request's matches.
    const char *path;
    Access access;
    Handler handler;
};

// Every route the archive answers, each once.
std::span<const Route> routeTable();

} // namespace archive
