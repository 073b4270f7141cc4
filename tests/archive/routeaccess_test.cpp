// SPDX-License-Identifier: Apache-2.0
// Who may use each route, as the route table says, against a running
// archive: every route refuses whoever may not use it, with the answer its
// access gives, and lets through whoever may.
#include "archive/routes.h"
#include "serverfixture.h"

#include "casenames.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <ostream>
#include <string>

namespace {

using archive::Access;
using archive::Method;
using archive::Role;
using archive::Route;

// What a request carries.
enum class Credential {
    None,
    ForgedSession,
    ForgedToken,
    SiteToken,
    ScraperToken,
    Viewer,
    Auditor,
    Admin
};

constexpr Credential kCredentials[] = {Credential::None,         Credential::ForgedSession,
                                       Credential::ForgedToken,  Credential::SiteToken,
                                       Credential::ScraperToken, Credential::Viewer,
                                       Credential::Auditor,      Credential::Admin};

const char *credentialName(Credential credential)
{
    switch (credential) {
    case Credential::None:
        return "no credentials";
    case Credential::ForgedSession:
        return "a forged session";
    case Credential::ForgedToken:
        return "a forged token";
    case Credential::SiteToken:
        return "a site's token";
    case Credential::ScraperToken:
        return "a scraper's token";
    case Credential::Viewer:
        return "a viewer's session";
    case Credential::Auditor:
        return "an auditor's session";
    case Credential::Admin:
        return "an admin's session";
    }
    return "";
}

struct Refusal
{
    int status;
    const char *error;
};

constexpr Refusal kNotSignedIn{401, "not signed in"};
constexpr Refusal kNotAnAdmin{403, "for admins only"};
constexpr Refusal kNotAViewer{403, "for viewers and admins only"};
constexpr Refusal kNotAnAuditor{403, "for auditors and admins only"};
constexpr Refusal kNotASite{401, "no site has this token"};
constexpr Refusal kNotAScraper{401, "no scraper has this token"};
constexpr Refusal kRefusals[] = {kNotSignedIn,  kNotAnAdmin, kNotAViewer,
                                 kNotAnAuditor, kNotASite,   kNotAScraper};

bool isUser(Credential credential)
{
    return credential == Credential::Viewer || credential == Credential::Auditor ||
           credential == Credential::Admin;
}

// How a route of the access answers the credential, or nothing where it
// lets it through. A credential of another kind than the route takes (a
// site's token on a user's route, a session on a site's) is as good as
// none; a viewer's session on an admin's route is a user without the right.
std::optional<Refusal> refusalOf(Access access, Credential credential)
{
    const bool user = isUser(credential);
    switch (access) {
    case Access::Anyone:
        return std::nullopt;
    case Access::User:
        if (user)
            return std::nullopt;
        return kNotSignedIn;
    case Access::Viewer:
        if (credential == Credential::Viewer || credential == Credential::Admin)
            return std::nullopt;
        return user ? kNotAViewer : kNotSignedIn;
    case Access::Auditor:
        if (credential == Credential::Auditor || credential == Credential::Admin)
            return std::nullopt;
        return user ? kNotAnAuditor : kNotSignedIn;
    case Access::Admin:
        if (credential == Credential::Admin)
            return std::nullopt;
        return user ? kNotAnAdmin : kNotSignedIn;
    case Access::Site:
        if (credential == Credential::SiteToken)
            return std::nullopt;
        return kNotASite;
    case Access::Scraper:
        if (credential == Credential::ScraperToken)
            return std::nullopt;
        return kNotAScraper;
    }
    return std::nullopt;
}

// A path the route's pattern matches: each group of digits as 1.
std::string pathOf(const Route &route)
{
    std::string path = route.path;
    const std::string digits = R"((\d+))";
    for (auto at = path.find(digits); at != std::string::npos; at = path.find(digits))
        path.replace(at, digits.size(), "1");
    return path;
}

class RouteAccess : public ServerFixture, public ::testing::WithParamInterface<Route>
{
protected:
    void SetUp() override
    {
        // The live view's stream, let through, ends within a second.
        settings_.liveStreamLongest = std::chrono::seconds(1);
        ServerFixture::SetUp();
        headers_[Credential::ForgedSession] = {{"Cookie", "e1archive_session=forged"}};
        headers_[Credential::ForgedToken] = {{"Authorization", "Bearer " + std::string(64, 'a')}};
        headers_[Credential::SiteToken] = addSite("Recife");
        headers_[Credential::ScraperToken] = addScraper("prometheus");
        headers_[Credential::Viewer] = signIn("vera", Role::Viewer);
        headers_[Credential::Auditor] = signIn("aldo", Role::Auditor);
        headers_[Credential::Admin] = signIn("ana", Role::Admin);
    }

    // The route's request with the credential, on a connection kept open
    // unless the archive closes it.
    httplib::Result request(Credential credential)
    {
        httplib::Client archive = client();
        archive.set_keep_alive(true);
        const Route &route = GetParam();
        const httplib::Headers &headers = headers_[credential];
        switch (route.method) {
        case Method::Get:
            return archive.Get(pathOf(route), headers);
        case Method::Post:
            return archive.Post(pathOf(route), headers, "", "application/x-www-form-urlencoded");
        case Method::Put:
            return archive.Put(pathOf(route), headers, "RIFF....WAVE", "audio/wav");
        }
        return archive.Get(pathOf(route), headers);
    }

    std::map<Credential, httplib::Headers> headers_;
};

std::string errorIn(const std::string &body)
{
    const auto answer = nlohmann::json::parse(body, nullptr, false);
    if (answer.is_object() && answer.contains("error") && answer["error"].is_string())
        return answer["error"];
    return {};
}

TEST_P(RouteAccess, RefusesWhoMayNotUseIt)
{
    for (const Credential credential : kCredentials) {
        const auto refusal = refusalOf(GetParam().access, credential);
        if (!refusal)
            continue;
        SCOPED_TRACE(credentialName(credential));
        const auto answer = request(credential);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, refusal->status);
        EXPECT_EQ(answer->body, nlohmann::json({{"error", refusal->error}}).dump());
        EXPECT_EQ(answer->get_header_value("Content-Type"), "application/json");
        // The body of a refused upload is left unread: the connection ends.
        if (GetParam().method == Method::Put) {
            EXPECT_EQ(answer->get_header_value("Connection"), "close");
        }
    }
}

TEST_P(RouteAccess, LetsThroughWhoMayUseIt)
{
    for (const Credential credential : kCredentials) {
        if (refusalOf(GetParam().access, credential))
            continue;
        SCOPED_TRACE(credentialName(credential));
        const auto answer = request(credential);
        ASSERT_TRUE(answer);
        // httplib's own answer to a path no route takes has no body.
        EXPECT_FALSE(answer->status == 404 && answer->body.empty());
        for (const Refusal &refusal : kRefusals)
            EXPECT_NE(errorIn(answer->body), refusal.error);
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, RouteAccess, ::testing::ValuesIn(archive::routeTable()),
                         [](const auto &info) {
                             const Method method = info.param.method;
                             return std::string(method == Method::Get    ? "Get_"
                                                : method == Method::Post ? "Post_"
                                                                         : "Put_") +
                                    wordsName(info.param.path);
                         });

} // namespace

namespace archive {

// A route as ctest lists its case: its path.
void PrintTo(const Route &route, std::ostream *out)
{
    *out << printable(route.path);
}

} // namespace archive
