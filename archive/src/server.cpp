// SPDX-License-Identifier: Apache-2.0
#include "archive/server.h"

#include "archive/keptrecordings.h"
#include "archive/routes.h"
#include "http/guardedserver.h"
#include "livehub.h"
#include "livelistener.h"
#include "requestcounts.h"
#include "routes/access.h"
#include "routes/answers.h"
#include "routes/clientaddress.h"
#include "routes/handlers.h"
#include "routes/requestcontext.h"

#include <httplib.h>

#include <charconv>
#include <cstdio>
#include <exception>

namespace archive {

namespace {

using httplib::Request;
using httplib::Response;

// A recording of a day of 16-bit stereo at 8 kHz is 2.8 GB.
constexpr std::size_t kLargestBody = std::size_t{4} * 1024 * 1024 * 1024;

// Only a recording's upload may be larger than a batch of calls; any other
// body is refused before it is read, whoever sends it.
bool bodyTooLarge(const Request &request)
{
    if (request.method == "PUT" && request.path.rfind("/api/sites/recordings/", 0) == 0)
        return false;
    if (request.get_header_value("Transfer-Encoding").find("chunked") != std::string::npos)
        return true;
    const std::string length = request.get_header_value("Content-Length");
    std::size_t bytes = 0;
    const auto [end, error] = std::from_chars(length.data(), length.data() + length.size(), bytes);
    return !length.empty() && (error != std::errc() || end != length.data() + length.size() ||
                               bytes > kLargestCallsBody);
}

// Answers a request on its route: only who may use the route reaches its
// handler.
void serve(const Route &route, const Request &request, Response &response, RequestContext context)
{
    const auto began = std::chrono::steady_clock::now();
    RequestCounts &requests = context.requests;
    // Counted as answered: a status the handler left unset is cpp-httplib's
    // 200, and a handler that throws is answered 500 by the exception
    // handler.
    struct Count
    {
        RequestCounts &requests;
        const Route &route;
        const Response &response;
        std::chrono::steady_clock::time_point began;
        ~Count()
        {
            const int status = std::uncaught_exceptions() > 0 ? 500
                               : response.status < 0          ? 200
                                                              : response.status;
            requests.count(
                route.path, status,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
        }
    } counted{requests, route, response, began};
    context.address = clientAddress(request, context.settings.trustedProxy);
    if (!admitted(route, request, response, context)) {
        // The body left unread would be taken for the connection's next
        // request: the connection ends with the answer.
        if (context.content)
            response.set_header("Connection", "close");
        return;
    }
    route.handler(request, response, context);
}

} // namespace

Server::Server(Database &database, ServerSettings settings)
    : database_(database), settings_(std::move(settings)),
      sitesDatabase_(database.connectionString(),
                     {settings_.siteConnections, settings_.siteConnections}),
      throttle_(database, LoginThrottle::CountedBy::Address, settings_.failedLoginsAllowed,
                settings_.failedLoginWindow),
      nameThrottle_(database, LoginThrottle::CountedBy::Name, settings_.failedLoginsPerName,
                    settings_.failedLoginNameWindow),
      live_(std::make_unique<LiveHub>(settings_.liveStreams, settings_.siteSilence)),
      requests_(std::make_unique<RequestCounts>()),
      recordings_(keptRecordings(settings_.recordings, settings_.objectStore, settings_.keys)),
      http_(std::make_unique<GuardedServer>(
          settings_.connections, settings_.trustedProxy, [](const Request &, Response &response) {
              response.set_header("Cache-Control", "no-store");
              response.set_header("X-Content-Type-Options", "nosniff");
              response.set_header("X-Frame-Options", "DENY");
              response.set_header("Referrer-Policy", "no-referrer");
          }))
{
    http_->set_payload_max_length(kLargestBody);
    http_->set_pre_routing_handler([](const Request &request, Response &response) {
        if (!bodyTooLarge(request))
            return httplib::Server::HandlerResponse::Unhandled;
        answerError(response, 413, "the request's body is larger than the archive takes");
        return httplib::Server::HandlerResponse::Handled;
    });
    route();
    // What the sites' feeds told before this start, and every server's
    // from now on.
    listener_ = std::make_unique<LiveListener>(database_.connectionString(), *live_);
}

Server::~Server() = default;

bool Server::bind(const std::string &host, int port)
{
    return http_->bindTo(host, port);
}

int Server::bindToAnyPort(const std::string &host)
{
    return http_->bindToAnyPort(host);
}

bool Server::run()
{
    return http_->listen_after_bind();
}

void Server::stop()
{
    // The page's streams first: each holds a connection until it ends.
    live_->stop();
    http_->stopServing();
}

void Server::route()
{
    GuardedServer &http = *http_;
    http.set_exception_handler([](const Request &, Response &response, std::exception_ptr error) {
        std::string what = "unknown error";
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &caught) {
            what = caught.what();
        } catch (...) {
        }
        std::fprintf(stderr, "e1archive: %s\n", what.c_str());
        answerError(response, 500, "the archive failed to answer; its log tells why");
    });
    const auto context = [this](const Route &route, const httplib::ContentReader *content) {
        Database &database = route.access == Access::Site ? sitesDatabase_ : database_;
        return RequestContext{database, settings_, *recordings_, throttle_, nameThrottle_, {},
                              {},       {},        content,      *live_,    *requests_};
    };
    for (const Route &route : routeTable()) {
        const auto whole = [&route, context](const Request &request, Response &response) {
            serve(route, request, response, context(route, nullptr));
        };
        switch (route.method) {
        case Method::Get:
            http.Get(route.path, whole);
            break;
        case Method::Post:
            http.Post(route.path, whole);
            break;
        case Method::Put:
            http.Put(route.path, [&route, context](const Request &request, Response &response,
                                                   const httplib::ContentReader &content) {
                serve(route, request, response, context(route, &content));
            });
            break;
        }
    }
}

} // namespace archive
