// SPDX-License-Identifier: Apache-2.0
#include "archive/routes.h"

#include "routes/handlers.h"

namespace archive {

namespace {

constexpr Route kRoutes[] = {
    {Method::Get, "/", Access::Anyone, servePage},
    {Method::Get, "/page.js", Access::Anyone, servePageScript},
    {Method::Get, "/page.css", Access::Anyone, servePageStyle},
    {Method::Get, "/stats.js", Access::Anyone, serveStatsScript},
    {Method::Get, "/chart.js", Access::Anyone, serveChartScript},
    {Method::Post, "/login", Access::Anyone, logIn},
    {Method::Post, "/logout", Access::Anyone, logOut},
    {Method::Get, "/api/me", Access::User, describeUser},
    {Method::Get, "/api/calls", Access::User, listCalls},
    {Method::Get, "/api/calls.csv", Access::User, exportCalls},
    {Method::Get, R"(/recordings/(\d+))", Access::User, serveRecording},
    {Method::Get, "/api/stats", Access::User, listStats},
    {Method::Get, "/api/audit", Access::Admin, listAudit},
    {Method::Post, "/api/sites/calls", Access::Site, takeCalls},
    {Method::Put, R"(/api/sites/recordings/(\d+))", Access::Site, takeRecording},
};

} // namespace

std::span<const Route> routeTable()
{
    return kRoutes;
}

} // namespace archive
