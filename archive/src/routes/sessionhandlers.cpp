// SPDX-License-Identifier: Apache-2.0
#include "archive/accounts.h"
#include "archive/sessions.h"
#include "routes/answers.h"
#include "routes/handlers.h"
#include "routes/requestcontext.h"
#include "routes/sessioncookie.h"

#include <httplib.h>

#include <thread>

namespace archive {

namespace {

// Who sent the request: its peer, or behind the trusted proxy the address
// the proxy names.
std::string clientAddress(const httplib::Request &request, const std::string &trustedProxy)
{
    if (trustedProxy.empty() || request.remote_addr != trustedProxy ||
        !request.has_header("X-Forwarded-For"))
        return request.remote_addr;
    // The proxy appends the address it was reached from: the last one.
    const std::string forwarded = request.get_header_value("X-Forwarded-For");
    const auto comma = forwarded.rfind(',');
    std::string last = comma == std::string::npos ? forwarded : forwarded.substr(comma + 1);
    const auto first = last.find_first_not_of(' ');
    const auto end = last.find_last_not_of(' ');
    return first == std::string::npos ? request.remote_addr : last.substr(first, end - first + 1);
}

// The fields of a form sent in the body. Fields in the address are not
// read: a password there is kept in the logs of every proxy on the way.
httplib::Params formFields(const httplib::Request &request)
{
    httplib::Params fields;
    httplib::detail::parse_query_text(request.body, fields);
    return fields;
}

std::string field(const httplib::Params &fields, const char *name)
{
    const auto found = fields.find(name);
    return found == fields.end() ? std::string() : found->second;
}

} // namespace

void logIn(const httplib::Request &request, httplib::Response &response, RequestContext &context)
{
    const auto start = LoginThrottle::Clock::now();
    const std::string address = clientAddress(request, context.settings.trustedProxy);
    if (!context.throttle.attempt(address, start)) {
        answerError(response, 429, "too many failed logins; wait a minute");
        return;
    }
    const httplib::Params fields = formFields(request);
    const auto user = context.database.transact([&](pqxx::work &work) {
        return userWithPassword(work, field(fields, "user"), field(fields, "password"));
    });
    if (!user) {
        std::this_thread::sleep_for(context.settings.failedLoginDelay);
        answerError(response, 401, "wrong user or password");
        return;
    }
    context.throttle.succeeded(address, start);
    const std::string id = context.database.transact([&](pqxx::work &work) {
        return openSession(work, user->name, context.settings.sessionIdle);
    });
    response.set_header("Set-Cookie", sessionCookieHeader(id, false));
    response.set_redirect("/", 303);
}

void logOut(const httplib::Request &request, httplib::Response &response, RequestContext &context)
{
    if (const auto id = sessionCookie(request))
        context.database.transact([&](pqxx::work &work) { closeSession(work, *id); });
    response.set_header("Set-Cookie", sessionCookieHeader("", true));
    response.set_redirect("/", 303);
}

void describeUser(const httplib::Request &, httplib::Response &response, RequestContext &context)
{
    answerJson(response, {{"user", context.user.name}, {"role", roleName(context.user.role)}});
}

} // namespace archive
