// SPDX-License-Identifier: Apache-2.0
#include "archive/routes.h"

#include "routes/handlers.h"

namespace archive {

namespace {

// Ties each method and path to the access it needs and the handler that answers it. A group of
// digits in a path is what its handler reads as the first match and turns into an id. The access
// also decides what the handler finds in its context: one that uses the site, such as takeCalls,
// needs Access::Site, or the site is empty. One path may have two rows with different access, as
// /api/deletions is read by auditors and ordered on by admins. The page, its scripts and its style
// are open to anyone, since they must load before a login.
constexpr Route kRoutes[] = {
    {Method::Get, "/", Access::Anyone, servePage},
    {Method::Get, "/page.js", Access::Anyone, servePageScript},
    {Method::Get, "/privacy.js", Access::Anyone, servePrivacyScript},
    {Method::Get, "/page.css", Access::Anyone, servePageStyle},
    {Method::Get, "/stats.js", Access::Anyone, serveStatsScript},
    {Method::Get, "/chart.js", Access::Anyone, serveChartScript},
    {Method::Post, "/login", Access::Anyone, logIn},
    {Method::Post, "/logout", Access::Anyone, logOut},
    {Method::Get, "/api/me", Access::User, describeUser},
    {Method::Get, "/api/calls", Access::Viewer, listCalls},
    {Method::Get, "/api/calls.csv", Access::Viewer, exportCalls},
    {Method::Get, R"(/recordings/(\d+))", Access::Viewer, serveRecording},
    {Method::Get, "/api/stats", Access::Viewer, listStats},
    {Method::Get, "/api/audit", Access::Auditor, listAudit},
    {Method::Get, "/api/audit.csv", Access::Auditor, exportAudit},
    {Method::Get, "/api/deletions", Access::Auditor, listDeletions},
    {Method::Post, "/api/deletions", Access::Admin, orderDeletionOnPage},
    {Method::Get, R"(/api/deletions/(\d+)/report)", Access::Auditor, downloadDeletionReport},
    {Method::Get, "/api/holds", Access::Auditor, listHolds},
    {Method::Post, "/api/holds", Access::Admin, setHoldOnPage},
    {Method::Post, R"(/api/holds/(\d+)/release)", Access::Admin, releaseHoldOnPage},
    {Method::Post, "/api/sites/calls", Access::Site, takeCalls},
    {Method::Put, R"(/api/sites/recordings/(\d+))", Access::Site, takeRecording},
    {Method::Get, "/api/sites/deletions", Access::Site, listSiteDeletions},
    {Method::Post, R"(/api/sites/deletions/(\d+))", Access::Site, confirmSiteDeletion},
    {Method::Get, "/live.js", Access::Anyone, serveLiveScript},
    {Method::Get, "/api/live", Access::Viewer, streamLive},
    {Method::Get, "/api/alarms", Access::Viewer, listTrunkAlarms},
    {Method::Post, "/api/sites/live", Access::Site, takeLive},
    {Method::Post, "/api/sites/alarms", Access::Site, takeAlarms},
    {Method::Get, "/metrics", Access::Scraper, serveMetrics},
};

} // namespace

// A view of the static table, valid as long as the program runs and not a copy. Its length comes
// from the array, so a new row needs no count changed.
std::span<const Route> routeTable()
{
    return kRoutes;
}

} // namespace archive
