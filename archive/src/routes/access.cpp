// SPDX-License-Identifier: Apache-2.0
#include "routes/access.h"

#include "archive/accounts.h"
#include "archive/sessions.h"
#include "routes/answers.h"
#include "routes/requestcontext.h"
#include "routes/sessioncookie.h"

namespace archive {

namespace {

std::optional<std::string> bearerToken(const httplib::Request &request)
{
    const std::string header = request.get_header_value("Authorization");
    const std::string scheme = "Bearer ";
    if (header.compare(0, scheme.size(), scheme) != 0)
        return std::nullopt;
    return header.substr(scheme.size());
}

// The user signed in by the request's session.
std::optional<User> signedIn(const httplib::Request &request, RequestContext &context)
{
    const auto id = sessionCookie(request);
    if (!id)
        return std::nullopt;
    return context.database.transact(
        [&](pqxx::work &work) { return sessionUser(work, *id, context.settings.sessionIdle); });
}

// The site whose token the request bears.
std::optional<std::string> sendingSite(const httplib::Request &request, RequestContext &context)
{
    const auto token = bearerToken(request);
    if (!token)
        return std::nullopt;
    return context.database.transact([&](pqxx::work &work) { return siteWithToken(work, *token); });
}

} // namespace

bool admitted(Access access, const httplib::Request &request, httplib::Response &response,
              RequestContext &context)
{
    if (access == Access::Anyone)
        return true;
    if (access == Access::Site) {
        const auto site = sendingSite(request, context);
        if (!site) {
            answerError(response, 401, "no site has this token");
            return false;
        }
        context.site = *site;
        return true;
    }
    const auto user = signedIn(request, context);
    if (!user) {
        answerError(response, 401, "not signed in");
        return false;
    }
    if (access == Access::Admin && user->role != Role::Admin) {
        answerError(response, 403, "for admins only");
        return false;
    }
    context.user = *user;
    return true;
}

} // namespace archive
