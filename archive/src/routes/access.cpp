// SPDX-License-Identifier: Apache-2.0
#include "routes/access.h"

#include "archive/accounts.h"
#include "archive/scrapers.h"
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

// A browser's request made by a page of another origin: its
// Sec-Fetch-Site says so, or (a browser that sends none) its Origin names
// another host than the request's. A request with neither comes from no
// browser's page: a site's sender, a script.
bool fromAnotherOrigin(const httplib::Request &request)
{
    const std::string site = request.get_header_value("Sec-Fetch-Site");
    if (!site.empty())
        return site != "same-origin";
    if (!request.has_header("Origin"))
        return false;
    const std::string origin = request.get_header_value("Origin");
    const auto scheme = origin.find("://");
    return scheme == std::string::npos ||
           origin.substr(scheme + 3) != request.get_header_value("Host");
}

// Why a user of the role may not use a route of the access; null when
// they may.
const char *refusalOf(Access access, Role role)
{
    if (role == Role::Admin || access == Access::User)
        return nullptr;
    if (access == Access::Admin)
        return "for admins only";
    if (access == Access::Viewer && role != Role::Viewer)
        return "for viewers and admins only";
    if (access == Access::Auditor && role != Role::Auditor)
        return "for auditors and admins only";
    return nullptr;
}

} // namespace

bool admitted(const Route &route, const httplib::Request &request, httplib::Response &response,
              RequestContext &context)
{
    const Access access = route.access;
    // What changes state on a user's behalf (signing in and out too: a page
    // of another site would sign its visitor in as someone else, or out)
    // is taken from the archive's own page only. A site's requests carry
    // its token, which no other page has.
    if (route.method != Method::Get && access != Access::Site && fromAnotherOrigin(request)) {
        answerError(response, 403, "the request comes from a page of another site");
        return false;
    }
    if (access == Access::Anyone)
        return true;
    if (access == Access::Scraper) {
        const auto token = bearerToken(request);
        const auto scraper = token ? context.database.transact([&](pqxx::work &work) {
            return scraperWithToken(work, *token);
        })
                                   : std::nullopt;
        if (!scraper) {
            answerError(response, 401, "no scraper has this token");
            return false;
        }
        // Its figures are of the sites it sees, as a viewer's calls.
        context.user = User{scraper->name, Role::Viewer, scraper->sites};
        return true;
    }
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
    if (const char *refusal = refusalOf(access, user->role)) {
        answerError(response, 403, refusal);
        return false;
    }
    context.user = *user;
    return true;
}

} // namespace archive
