// SPDX-License-Identifier: Apache-2.0
#include "archive/server.h"

#include "archive/accounts.h"
#include "archive/audit.h"
#include "archive/callrows.h"
#include "archive/page.h"
#include "archive/recordingupload.h"
#include "archive/searchrequest.h"
#include "archive/sessions.h"
#include "calljson/calljson.h"
#include "callstore/csvrows.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

namespace archive {

namespace {

using httplib::Request;
using httplib::Response;
using nlohmann::json;

constexpr const char *kSessionCookie = "e1archive_session";
// A batch of calls is at most 1000 calls; this is far beyond their JSON.
constexpr std::size_t kLargestCallsBody = 16 * 1024 * 1024;
// A recording of a day of 16-bit stereo at 8 kHz is 2.8 GB.
constexpr std::size_t kLargestBody = std::size_t{4} * 1024 * 1024 * 1024;
constexpr int kCsvPage = 1000;
constexpr int kAuditPage = 200;

void answerError(Response &response, int status, const std::string &message)
{
    response.status = status;
    response.set_content(json{{"error", message}}.dump(), "application/json");
}

void answerJson(Response &response, const json &body)
{
    response.set_content(body.dump(), "application/json");
}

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

std::optional<std::int64_t> idIn(const std::string &text)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

// The session's id from the request's cookies.
std::optional<std::string> sessionCookie(const Request &request)
{
    const std::string cookies = request.get_header_value("Cookie");
    const std::string name = std::string(kSessionCookie) + '=';
    std::size_t at = 0;
    while (at < cookies.size()) {
        while (at < cookies.size() && cookies[at] == ' ')
            ++at;
        const std::size_t end = std::min(cookies.find(';', at), cookies.size());
        if (cookies.compare(at, name.size(), name) == 0)
            return cookies.substr(at + name.size(), end - at - name.size());
        at = end + 1;
    }
    return std::nullopt;
}

std::optional<std::string> bearerToken(const Request &request)
{
    const std::string header = request.get_header_value("Authorization");
    const std::string scheme = "Bearer ";
    if (header.compare(0, scheme.size(), scheme) != 0)
        return std::nullopt;
    return header.substr(scheme.size());
}

std::string sessionCookieHeader(const std::string &value, bool expired)
{
    // Secure: the archive is reached through TLS (browsers also keep such a
    // cookie for http://localhost).
    return std::string(kSessionCookie) + '=' + value +
           "; HttpOnly; Secure; SameSite=Strict; Path=/" + (expired ? "; Max-Age=0" : "");
}

// The fields of a form sent in the body. Fields in the address are not
// read: a password there is kept in the logs of every proxy on the way.
httplib::Params formFields(const Request &request)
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

// A play is its first request; the player's later Range requests, for the
// rest of the file or a seek, are the same play.
bool startsPlaying(const Request &request)
{
    return request.ranges.empty() ||
           (request.ranges.size() == 1 && request.ranges.front().first <= 0);
}

// A call as the site sent it, with the archive's `archive_id` and whether
// it holds the recording (`recording_kept`).
json archivedCallJson(const ArchivedCall &archived)
{
    json call = calls::callJson(archived.stored);
    call["archive_id"] = archived.archiveId;
    call["recording_kept"] = archived.recordingKept;
    return call;
}

} // namespace

Server::Server(Database &database, ServerSettings settings)
    : database_(database), settings_(std::move(settings)),
      throttle_(settings_.failedLoginsAllowed, settings_.failedLoginWindow),
      http_(std::make_unique<httplib::Server>())
{
    http_->set_payload_max_length(kLargestBody);
    http_->set_pre_routing_handler([](const Request &request, Response &response) {
        if (!bodyTooLarge(request))
            return httplib::Server::HandlerResponse::Unhandled;
        answerError(response, 413, "the request's body is larger than the archive takes");
        return httplib::Server::HandlerResponse::Handled;
    });
    route();
}

Server::~Server() = default;

bool Server::bind(const std::string &host, int port)
{
    return http_->bind_to_port(host.c_str(), port);
}

int Server::bindToAnyPort(const std::string &host)
{
    return http_->bind_to_any_port(host.c_str());
}

bool Server::run()
{
    return http_->listen_after_bind();
}

void Server::stop()
{
    http_->stop();
}

std::string Server::clientAddress(const Request &request) const
{
    if (settings_.trustedProxy.empty() || request.remote_addr != settings_.trustedProxy ||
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

void Server::route()
{
    httplib::Server &http = *http_;

    // The user signed in by the request's session, or a 401 answered.
    const auto signedIn = [this](const Request &request,
                                 Response &response) -> std::optional<User> {
        const auto id = sessionCookie(request);
        std::optional<User> user;
        if (id)
            user = database_.transact(
                [&](pqxx::work &work) { return sessionUser(work, *id, settings_.sessionIdle); });
        if (!user)
            answerError(response, 401, "not signed in");
        return user;
    };
    const auto admin = [signedIn](const Request &request, Response &response) {
        auto user = signedIn(request, response);
        if (user && user->role != Role::Admin) {
            answerError(response, 403, "for admins only");
            user.reset();
        }
        return user;
    };
    const auto site = [this](const Request &request, Response &response) {
        const auto token = bearerToken(request);
        std::optional<std::string> name;
        if (token)
            name =
                database_.transact([&](pqxx::work &work) { return siteWithToken(work, *token); });
        if (!name)
            answerError(response, 401, "no site has this token");
        return name;
    };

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
    http.set_post_routing_handler([](const Request &, Response &response) {
        response.set_header("Cache-Control", "no-store");
        response.set_header("X-Content-Type-Options", "nosniff");
        response.set_header("X-Frame-Options", "DENY");
        response.set_header("Referrer-Policy", "no-referrer");
    });

    http.Get("/", [](const Request &, Response &response) {
        response.set_header("Content-Security-Policy",
                            "default-src 'none'; script-src 'self'; style-src 'self'; "
                            "media-src 'self'; connect-src 'self'; form-action 'self'");
        response.set_content(page::kHtml, "text/html; charset=utf-8");
    });
    http.Get("/page.js", [](const Request &, Response &response) {
        response.set_content(page::kScript, "text/javascript; charset=utf-8");
    });
    http.Get("/page.css", [](const Request &, Response &response) {
        response.set_content(page::kStyle, "text/css; charset=utf-8");
    });

    http.Post("/login", [this](const Request &request, Response &response) {
        const auto start = LoginThrottle::Clock::now();
        const std::string address = clientAddress(request);
        if (!throttle_.attempt(address, start)) {
            answerError(response, 429, "too many failed logins; wait a minute");
            return;
        }
        const httplib::Params fields = formFields(request);
        const auto user = database_.transact([&](pqxx::work &work) {
            return userWithPassword(work, field(fields, "user"), field(fields, "password"));
        });
        if (!user) {
            std::this_thread::sleep_for(settings_.failedLoginDelay);
            answerError(response, 401, "wrong user or password");
            return;
        }
        throttle_.succeeded(address, start);
        const std::string id = database_.transact(
            [&](pqxx::work &work) { return openSession(work, user->name, settings_.sessionIdle); });
        response.set_header("Set-Cookie", sessionCookieHeader(id, false));
        response.set_redirect("/", 303);
    });
    http.Post("/logout", [this](const Request &request, Response &response) {
        if (const auto id = sessionCookie(request))
            database_.transact([&](pqxx::work &work) { closeSession(work, *id); });
        response.set_header("Set-Cookie", sessionCookieHeader("", true));
        response.set_redirect("/", 303);
    });

    http.Get("/api/me", [signedIn](const Request &request, Response &response) {
        if (const auto user = signedIn(request, response))
            answerJson(response, {{"user", user->name}, {"role", roleName(user->role)}});
    });

    http.Get("/api/calls", [this, signedIn](const Request &request, Response &response) {
        if (!signedIn(request, response))
            return;
        const ParsedSearch parsed = parseSearch(request.params);
        if (!parsed.error.empty())
            return answerError(response, 400, parsed.error);
        const auto found =
            database_.transact([&](pqxx::work &work) { return searchCalls(work, parsed.search); });
        json list = json::array();
        for (const ArchivedCall &call : found)
            list.push_back(archivedCallJson(call));
        const bool more = static_cast<int>(found.size()) == parsed.search.limit;
        answerJson(response, {{"calls", list},
                              {"next_before", more ? json(found.back().archiveId) : json()}});
    });

    http.Get("/api/calls.csv", [this, signedIn](const Request &request, Response &response) {
        const auto user = signedIn(request, response);
        if (!user)
            return;
        ParsedSearch parsed = parseSearch(request.params);
        if (!parsed.error.empty())
            return answerError(response, 400, parsed.error);
        std::string filter;
        for (const auto &[name, value] : request.params)
            if (name != "limit" && name != "before" && !value.empty())
                filter += (filter.empty() ? "" : "&") + name + '=' +
                          httplib::detail::encode_query_param(value);
        database_.transact([&](pqxx::work &work) {
            writeAudit(work, {user->name, {}, AuditAction::Export, std::nullopt, filter});
        });
        response.set_header("Content-Disposition", "attachment; filename=\"chamadas.csv\"");
        auto search = std::make_shared<CallSearch>(parsed.search);
        search->limit = kCsvPage;
        search->before.reset();
        auto header = std::make_shared<bool>(true);
        response.set_chunked_content_provider(
            "text/csv; charset=utf-8",
            [this, search, header](std::size_t, httplib::DataSink &sink) {
                std::string text;
                if (*header)
                    text = std::string(calls::kCallsCsvHeader) + "\r\n";
                *header = false;
                // The answer has begun: a failure can only cut it short.
                std::vector<ArchivedCall> page;
                try {
                    page = database_.transact(
                        [&](pqxx::work &work) { return searchCalls(work, *search); });
                } catch (const std::exception &error) {
                    std::fprintf(stderr, "e1archive: CSV export cut short: %s\n", error.what());
                    return false;
                }
                for (const ArchivedCall &call : page)
                    text += calls::callCsvLine(call.stored) + "\r\n";
                if (!text.empty() && !sink.write(text.data(), text.size()))
                    return false;
                if (static_cast<int>(page.size()) < search->limit)
                    sink.done();
                else
                    search->before = page.back().archiveId;
                return true;
            });
    });

    http.Get(R"(/recordings/(\d+))", [this, signedIn](const Request &request, Response &response) {
        const auto user = signedIn(request, response);
        if (!user)
            return;
        const auto archiveId = idIn(request.matches[1]);
        const auto call = archiveId ? database_.transact([&](pqxx::work &work) {
            return callWithArchiveId(work, *archiveId);
        })
                                    : std::nullopt;
        if (!call || !call->recordingKept)
            return answerError(response, 404, "the archive holds no recording of this call");
        const auto path = recordingPath(settings_.recordings, call->archiveId);
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        if (error)
            return answerError(response, 404, "the recording's file is missing");
        const bool download = request.get_param_value("download") == "1";
        if (download || startsPlaying(request))
            database_.transact([&](pqxx::work &work) {
                writeAudit(work, {user->name,
                                  {},
                                  download ? AuditAction::Download : AuditAction::Play,
                                  call->archiveId,
                                  {}});
            });
        if (download)
            response.set_header("Content-Disposition", "attachment; filename=\"" +
                                                           std::to_string(call->archiveId) +
                                                           ".wav\"");
        auto file = std::make_shared<std::ifstream>(path, std::ios::binary);
        response.set_content_provider(
            size, "audio/wav",
            [file](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
                std::array<char, 64 * 1024> buffer{};
                file->seekg(static_cast<std::streamoff>(offset));
                const auto wanted = std::min(length, buffer.size());
                file->read(buffer.data(), static_cast<std::streamsize>(wanted));
                const auto got = static_cast<std::size_t>(file->gcount());
                return got > 0 && sink.write(buffer.data(), got);
            });
    });

    http.Get("/api/audit", [this, admin](const Request &request, Response &response) {
        if (!admin(request, response))
            return;
        const auto entries =
            database_.transact([&](pqxx::work &work) { return readAudit(work, kAuditPage); });
        json list = json::array();
        for (const AuditEntry &entry : entries)
            list.push_back({{"user", entry.user},
                            {"at", entry.at},
                            {"action", auditActionName(entry.action)},
                            {"call", entry.call ? json(*entry.call) : json()},
                            {"filter", entry.filter}});
        answerJson(response, {{"audit", list}});
    });

    http.Post("/api/sites/calls", [this, site](const Request &request, Response &response) {
        const auto name = site(request, response);
        if (!name)
            return;
        if (request.body.size() > kLargestCallsBody)
            return answerError(response, 413, "too many calls in one request");
        std::vector<calls::StoredCall> sent;
        try {
            sent = calls::readSentCalls(request.body);
        } catch (const calls::CallJsonError &error) {
            return answerError(response, 400, error.what());
        }
        database_.transact([&](pqxx::work &work) { storeCalls(work, *name, sent); });
        json taken = json::array();
        for (const calls::StoredCall &call : sent)
            taken.push_back(call.id);
        answerJson(response, {{"taken", taken}});
    });

    http.Put(R"(/api/sites/recordings/(\d+))", [this, site](const Request &request,
                                                            Response &response,
                                                            const httplib::ContentReader &content) {
        // The body comes after the request's head: what is not read of it
        // would be taken for the connection's next request. A site's
        // refusals read it to its end; where it is left, the connection
        // ends with the answer.
        const auto unread = [&response] { response.set_header("Connection", "close"); };
        const auto name = site(request, response);
        if (!name)
            return unread();
        const auto refuse = [&](int status, const std::string &message) {
            content([](const char *, std::size_t) { return true; });
            answerError(response, status, message);
        };
        const auto id = idIn(request.matches[1]);
        const auto call =
            id ? database_.transact([&](pqxx::work &work) { return callOfSite(work, *name, *id); })
               : std::nullopt;
        if (!call)
            return refuse(404, "the archive has no call of this site with this id");
        if (call->stored.recordingSha256.empty())
            return refuse(422, "the call has no recording hash to check against");
        RecordingUpload upload(settings_.recordings, call->archiveId);
        if (!content(
                [&](const char *data, std::size_t size) { return upload.write(data, size); }) &&
            upload.error() == 0) {
            unread();
            return answerError(response, 400, "the recording's upload ended before its end");
        }
        switch (upload.keepIfHashIs(call->stored.recordingSha256)) {
        case RecordingUpload::Outcome::HashDiffers:
            return answerError(response, 422,
                               "the recording's SHA-256 is " + upload.sha256() +
                                   ", the call's is " + call->stored.recordingSha256);
        case RecordingUpload::Outcome::WriteFailed: {
            unread();
            const std::string reason = std::strerror(upload.error());
            std::fprintf(stderr, "e1archive: cannot store the recording of call %lld: %s\n",
                         static_cast<long long>(call->archiveId), reason.c_str());
            return answerError(response, 500, "the archive cannot store the recording: " + reason);
        }
        case RecordingUpload::Outcome::Kept:
            break;
        }
        // The site may have sent the call again meanwhile, with another hash.
        if (!database_.transact([&](pqxx::work &work) {
                return markRecordingKept(work, call->archiveId, call->stored.recordingSha256);
            }))
            return answerError(response, 409,
                               "the call's recording hash changed while its recording came; "
                               "send the recording again");
        answerJson(response, {{"archive_id", call->archiveId}, {"sha256", upload.sha256()}});
    });
}

} // namespace archive
