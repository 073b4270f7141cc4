// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archive/routes.h"

#include <cstddef>

namespace archive {

// The routes' handlers by area, each reached only by who may use its route
// (the route table says who).

// The page: its HTML, script and style sheet (pagehandlers.cpp).
void servePage(const httplib::Request &request, httplib::Response &response,
               RequestContext &context);
void servePageScript(const httplib::Request &request, httplib::Response &response,
                     RequestContext &context);
void servePrivacyScript(const httplib::Request &request, httplib::Response &response,
                        RequestContext &context);
void servePageStyle(const httplib::Request &request, httplib::Response &response,
                    RequestContext &context);

// Sessions: signing in and out, and who is signed in (sessionhandlers.cpp).
void logIn(const httplib::Request &request, httplib::Response &response, RequestContext &context);
void logOut(const httplib::Request &request, httplib::Response &response, RequestContext &context);
void describeUser(const httplib::Request &request, httplib::Response &response,
                  RequestContext &context);

// Calls: a search's page as JSON, and all it finds as CSV (callhandlers.cpp).
void listCalls(const httplib::Request &request, httplib::Response &response,
               RequestContext &context);
void exportCalls(const httplib::Request &request, httplib::Response &response,
                 RequestContext &context);

// A call's recording, played or downloaded (recordinghandlers.cpp).
void serveRecording(const httplib::Request &request, httplib::Response &response,
                    RequestContext &context);

// The audit's newest entries, and all it finds as CSV (audithandlers.cpp).
void listAudit(const httplib::Request &request, httplib::Response &response,
               RequestContext &context);
void exportAudit(const httplib::Request &request, httplib::Response &response,
                 RequestContext &context);

// Deletions on request and holds: ordered by admins, read by auditors too
// (privacyhandlers.cpp).
void orderDeletionOnPage(const httplib::Request &request, httplib::Response &response,
                         RequestContext &context);
void listDeletions(const httplib::Request &request, httplib::Response &response,
                   RequestContext &context);
void downloadDeletionReport(const httplib::Request &request, httplib::Response &response,
                            RequestContext &context);
void listHolds(const httplib::Request &request, httplib::Response &response,
               RequestContext &context);
void setHoldOnPage(const httplib::Request &request, httplib::Response &response,
                   RequestContext &context);
void releaseHoldOnPage(const httplib::Request &request, httplib::Response &response,
                       RequestContext &context);

// The deletions a site is to carry out, and its confirmations
// (sitedeletionhandlers.cpp).
void listSiteDeletions(const httplib::Request &request, httplib::Response &response,
                       RequestContext &context);
void confirmSiteDeletion(const httplib::Request &request, httplib::Response &response,
                         RequestContext &context);

// The traffic figures as JSON, the page's dashboard script, and the
// installed Chart.js it draws with (statshandlers.cpp).
inline constexpr const char *kChartScriptFile = "/usr/share/javascript/chart.js/chart.min.js";
void listStats(const httplib::Request &request, httplib::Response &response,
               RequestContext &context);
void serveStatsScript(const httplib::Request &request, httplib::Response &response,
                      RequestContext &context);
void serveChartScript(const httplib::Request &request, httplib::Response &response,
                      RequestContext &context);

// The sites' API: a batch of calls, and a call's recording (sitehandlers.cpp).
// A batch of calls is at most 1000 calls; this is far beyond their JSON.
// The server refuses any larger body but a recording before it is read.
inline constexpr std::size_t kLargestCallsBody = 16 * 1024 * 1024;
void takeCalls(const httplib::Request &request, httplib::Response &response,
               RequestContext &context);
void takeRecording(const httplib::Request &request, httplib::Response &response,
                   RequestContext &context);

// The trunks right now (livehandlers.cpp): a site's live feed and its
// alarms, the page's stream of every site's state, a site's alarms, and
// the page's script of them.
void takeLive(const httplib::Request &request, httplib::Response &response,
              RequestContext &context);
void takeAlarms(const httplib::Request &request, httplib::Response &response,
                RequestContext &context);
void streamLive(const httplib::Request &request, httplib::Response &response,
                RequestContext &context);
void listTrunkAlarms(const httplib::Request &request, httplib::Response &response,
                     RequestContext &context);
void serveLiveScript(const httplib::Request &request, httplib::Response &response,
                     RequestContext &context);

// The archive's figures for a scraper (metricshandlers.cpp).
void serveMetrics(const httplib::Request &request, httplib::Response &response,
                  RequestContext &context);

} // namespace archive
