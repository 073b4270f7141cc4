// SPDX-License-Identifier: Apache-2.0
#include "archive/routes.h"

#include "routes/handlers.h"

namespace archive {

namespace {

constexpr Route kRoutes[] = {
    {Method::Get, "/", Access::Anyone, servePage},
    {Method::Get, "/page.js", Access::Anyone, servePageScript},
    {Method::Get, "/page.css", Access::Anyone, servePageStyle},
    {Method::Post, "/login", Access::Anyone, logIn},
    {Method::Post, "/logout", Access::Anyone, logOut},
    {Method::Get, "/api/me", Access::User, describeUser},
    {Method::Get, "/api/calls", Access::User, listCalls},
    {Method::Get, "/api/calls.csv", Access::User, exportCalls},
    {Method::Get, R"(/recordings/(\d+))", Access::User, serveRecording},
    {Method::Get, "/api/audit", Access::Admin, listAudit},
    {Method::Post, "/api/sites/calls", Access::Site, takeCalls},
    {Method::Put, R"(/api/sites/recordings/(\d+))", Access::Site, takeRecording},
    {Method::Get, "/live.js", Access::Anyone, serveLiveScript},
    {Method::Get, "/api/live", Access::User, streamLive},
    {Method::Get, "/api/alarms", Access::User, listTrunkAlarms},
    {Method::Post, "/api/sites/live", Access::Site, takeLive},
    {Method::Post, "/api/sites/alarms", Access::Site, takeAlarms},
    {Method::Get, "/metrics", Access::Scraper, serveMetrics},
};

} // namespace

std::span<const Route> routeTable()
{
    return kRoutes;
}

} // namespace archive
