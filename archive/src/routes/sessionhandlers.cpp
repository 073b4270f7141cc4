// SPDX-License-Identifier: Apache-2.0
#include "archive/accounts.h"
#include "archive/audit.h"
#include "archive/sessions.h"
#include "plaintext.h"
#include "routes/answers.h"
#include "routes/formfields.h"
#include "routes/handlers.h"
#include "routes/requestcontext.h"
#include "routes/sessioncookie.h"

#include <httplib.h>

#include <thread>

namespace archive {

namespace {

// A name of more than this is no user's: it is counted by its start.
constexpr std::size_t kLongestCountedName = 64;

} // namespace

void logIn(const httplib::Request &request, httplib::Response &response, RequestContext &context)
{
    const auto start = LoginThrottle::Clock::now();
    const httplib::Params fields = formFields(request);
    const std::string name = field(fields, "user");
    const std::string counted = name.substr(0, kLongestCountedName);
    // Each attempt counts as failed from its start, by the client's address
    // and by the name, whatever the address: a client that may choose its
    // address (one that reaches the archive from the trusted proxy's) still
    // has as many tries at a user's password as the name allows.
    const auto byAddress = context.throttle.attempt(context.address, start);
    const auto byName = context.nameThrottle.attempt(counted, start);
    if (!byAddress || !byName) {
        if (byAddress)
            context.throttle.succeeded(*byAddress);
        if (byName)
            context.nameThrottle.succeeded(*byName);
        answerError(response, 429,
                    byAddress ? "too many failed logins as this user; wait a few minutes"
                              : "too many failed logins; wait a minute");
        return;
    }
    // A name that is not plain text is no user's (and no text PostgreSQL
    // takes): it is checked as a name of none.
    const auto user = context.database.transact([&](pqxx::work &work) {
        return userWithPassword(work, isPlainText(name) ? name : std::string(),
                                field(fields, "password"));
    });
    if (!user) {
        std::this_thread::sleep_for(context.settings.failedLoginDelay);
        context.database.transact([&](pqxx::work &work) {
            writeAudit(work, {plainTextOf(name, kLongestCountedName),
                              {},
                              AuditAction::SignInRefused,
                              std::nullopt,
                              {},
                              context.address});
        });
        answerError(response, 401, "wrong user or password");
        return;
    }
    context.throttle.succeeded(*byAddress);
    context.nameThrottle.succeeded(*byName);
    const std::string id = context.database.transact([&](pqxx::work &work) {
        writeAudit(work, {user->name, {}, AuditAction::SignIn, std::nullopt, {}, context.address});
        return openSession(work, user->name, context.settings.sessionIdle);
    });
    response.set_header("Set-Cookie", sessionCookieHeader(id, false));
    response.set_redirect("/", 303);
}

void logOut(const httplib::Request &request, httplib::Response &response, RequestContext &context)
{
    if (const auto id = sessionCookie(request))
        context.database.transact([&](pqxx::work &work) {
            if (const auto user = sessionUser(work, *id, context.settings.sessionIdle))
                writeAudit(
                    work,
                    {user->name, {}, AuditAction::SignOut, std::nullopt, {}, context.address});
            closeSession(work, *id);
        });
    response.set_header("Set-Cookie", sessionCookieHeader("", true));
    response.set_redirect("/", 303);
}

void describeUser(const httplib::Request &, httplib::Response &response, RequestContext &context)
{
    nlohmann::json me = {{"user", context.user.name}, {"role", roleName(context.user.role)}};
    // A viewer limited to sites is told which.
    if (!context.user.sites.empty())
        me["sites"] = context.user.sites;
    answerJson(response, me);
}

} // namespace archive
