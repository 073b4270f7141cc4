// SPDX-License-Identifier: Apache-2.0
#include "fakearchive.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <sstream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// How long a wait for a client's bytes lasts before the stop flag is looked at.
constexpr int kPollMilliseconds = 50;
constexpr const char *kUploads = "/api/sites/recordings/";
// No trailing slash here, unlike kUploads: the bare path lists the orders, and the same path with
// "/" and an id confirms one.
constexpr const char *kDeletions = "/api/sites/deletions";

// Waits for bytes from the connection; false when it closed or the archive stops.
bool readable(int connection, const std::atomic<bool> &stopping)
{
    while (!stopping) {
        // Polling in short waits lets the serving thread notice stopping_, which a blocking recv
        // or accept would not. A timeout returns 0 and goes round the loop to look at the flag
        // again.
        pollfd ready{connection, POLLIN, 0};
        const int got = ::poll(&ready, 1, kPollMilliseconds);
        if (got < 0)
            return false;
        // A peer's close also wakes poll, so true promises only that the next call on the socket
        // has something to report; the callers learn of the close from recv returning 0.
        if (got > 0)
            return true;
    }
    return false;
}

// The request's head up to its blank line, a byte at a time so that none of
// the body is taken; nothing when the connection closed first.
std::optional<std::string> readHead(int connection, const std::atomic<bool> &stopping)
{
    std::string head;
    while (!head.ends_with("\r\n\r\n")) {
        char byte = 0;
        if (!readable(connection, stopping) || ::recv(connection, &byte, 1, 0) != 1)
            return std::nullopt;
        head += byte;
    }
    return head;
}

// Appends to `body` until it holds `length` bytes. A length of 0 succeeds without touching the
// socket, which is how a GET passes through. On false, `body` may hold part of the upload.
bool readBody(int connection, std::uint64_t length, std::string &body,
              const std::atomic<bool> &stopping)
{
    std::array<char, 65536> buffer{};
    while (body.size() < length) {
        if (!readable(connection, stopping))
            return false;
        // Never asks for more than the body still lacks, so the next request on the same
        // connection stays in the socket. A body of 70000 bytes asks for at most 65536 first and,
        // if that came whole, then for 4464.
        const auto want = std::min<std::uint64_t>(buffer.size(), length - body.size());
        const ssize_t got = ::recv(connection, buffer.data(), static_cast<std::size_t>(want), 0);
        if (got <= 0)
            return false;
        body.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return true;
}

// Header names are case-insensitive, so the search runs on a lowercased copy. The leading line
// break in the pattern keeps a longer name that merely ends in "content-length" from matching.
// Without the header the length is 0.
std::uint64_t contentLength(const std::string &head)
{
    std::string lower = head;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos)
        return 0;
    // stoull skips the space after the colon and stops at the carriage return: "Content-Length:
    // 42" gives 42.
    return std::stoull(lower.substr(at + std::string("\r\ncontent-length:").size()));
}

// The Content-Length tells the client where the answer ends, since the connection normally stays
// open for another request. MSG_NOSIGNAL keeps a client that is already gone from ending the test
// process with SIGPIPE.
void reply(int connection, int status, const std::string &reason, const std::string &body,
           bool closing)
{
    const std::string answer =
        "HTTP/1.1 " + std::to_string(status) + " " + reason +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
        (closing ? "\r\nConnection: close" : "") + "\r\n\r\n" + body;
    ::send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
}

} // namespace

FakeArchive::FakeArchive()
{
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // The port is left 0, so the system picks a free one; getsockname then reads the pick back
    // into `address` for url().
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(listener_, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 &&
        ::listen(listener_, 8) == 0 &&
        ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &size) == 0)
        port_ = ntohs(address.sin_port);
    // Started last, because serve() reads listener_ without a lock. The socket already listens by
    // then, so a client may connect as soon as the constructor returns.
    serving_ = std::thread([this] { serve(); });
}

// The order matters: the flag lets the thread leave its wait within about one poll interval, the
// join waits for that, and only then is the listener closed, as serve() polls it until it ends.
FakeArchive::~FakeArchive()
{
    stopping_ = true;
    serving_.join();
    ::close(listener_);
}

void FakeArchive::refuseCall(std::int64_t id, std::string problem)
{
    const std::lock_guard lock(mutex_);
    refused_[id] = std::move(problem);
}

// Outranks refuseCall while set. An empty `error` ends the refusals, since takeBatch tests only
// whether the text is empty.
void FakeArchive::refuseBatches(std::string error)
{
    const std::lock_guard lock(mutex_);
    batchesRefused_ = std::move(error);
}

// Returns a copy taken under the lock, as the serving thread may be adding calls meanwhile.
std::set<std::int64_t> FakeArchive::calls() const
{
    const std::lock_guard lock(mutex_);
    return calls_;
}

std::map<std::int64_t, std::uint64_t> FakeArchive::recordings() const
{
    const std::lock_guard lock(mutex_);
    return recordings_;
}

void FakeArchive::orderDeletion(std::int64_t id, std::string number)
{
    const std::lock_guard lock(mutex_);
    ordered_[id] = std::move(number);
}

std::map<std::int64_t, std::vector<FakeArchive::ConfirmedCall>> FakeArchive::confirmations() const
{
    const std::lock_guard lock(mutex_);
    return confirmed_;
}

void FakeArchive::serve()
{
    // One connection at a time: a site keeps one open.
    while (readable(listener_, stopping_)) {
        const int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0)
            continue;
        converse(connection);
        ::close(connection);
    }
}

// Answers requests on one connection in turn until a head cannot be read or answer() says to stop;
// serve() closes the socket afterwards.
void FakeArchive::converse(int connection)
{
    for (;;) {
        const auto head = readHead(connection, stopping_);
        if (!head)
            return;
        // Only the method and path are taken from the request line: "PUT /api/sites/recordings/7
        // HTTP/1.1" gives "PUT" and the path, and the version is left in the stream.
        std::istringstream line(head->substr(0, head->find("\r\n")));
        std::string method;
        std::string path;
        line >> method >> path;
        if (!answer(connection, method, path, contentLength(*head)))
            return;
    }
}

bool FakeArchive::answer(int connection, const std::string &method, const std::string &path,
                         std::uint64_t length)
{
    // Must come before readBody, so that the upload is still unread when the connection ends.
    if (method == "PUT" && path.starts_with(kUploads) && hangUps_ > 0) {
        --hangUps_;
        // Counted before the reply is sent, so a client that has its 500 finds hungUp() already
        // raised.
        ++hungUp_;
        reply(connection, 500, "Internal Server Error", R"({"error": "the database is down"})",
              true);
        // As a server closes: its end shut, then the socket closed with the
        // upload unread. The site is left half-closed, then reset.
        ::shutdown(connection, SHUT_RDWR);
        return false;
    }
    // Read for every other request, even one with no route, or its bytes would be taken for the
    // head of the next request.
    std::string body;
    if (!readBody(connection, length, body, stopping_))
        return false;
    if (method == "POST" && path == "/api/sites/calls") {
        int status = 200;
        const std::string answer = takeBatch(body, status);
        reply(connection, status, status == 200 ? "OK" : "Bad Request", answer, false);
        return true;
    }
    if (method == "GET" && path == kDeletions) {
        reply(connection, 200, "OK", deletionOrders(), false);
        return true;
    }
    if (method == "POST" && path.starts_with(std::string(kDeletions) + "/")) {
        const std::int64_t order = std::stoll(path.substr(std::string(kDeletions).size() + 1));
        // The order stays in ordered_ here, because takeConfirmation is not reached: it is listed
        // again when the site next asks. The count goes up before the wait, so a test can see it
        // while the site is still waiting.
        if (unanswered_ > 0) {
            --unanswered_;
            ++confirmationsUnanswered_;
            // Until the site hangs up, or the archive stops.
            char byte = 0;
            while (readable(connection, stopping_) && ::recv(connection, &byte, 1, 0) > 0) {
            }
            return false;
        }
        // An order that was never given, or was confirmed already, gets a 404, and the connection
        // stays open.
        if (!takeConfirmation(order, body)) {
            reply(connection, 404, "Not Found",
                  R"({"error": "the site has no such deletion to confirm"})", false);
            return true;
        }
        reply(connection, 200, "OK", nlohmann::json{{"confirmed", order}}.dump(), false);
        return true;
    }
    if (method == "PUT" && path.starts_with(kUploads)) {
        {
            const std::lock_guard lock(mutex_);
            // Only the size is kept. A second upload for the same id replaces the first one's
            // size, and the entry is in place before the site has its answer.
            recordings_[std::stoll(path.substr(std::string(kUploads).size()))] = body.size();
        }
        reply(connection, 200, "OK", "{}", false);
        return true;
    }
    reply(connection, 404, "Not Found", R"({"error": "no such route"})", false);
    return true;
}

// Takes a batch whole or not at all: both refusals return before the first id is inserted.
// `status` is written only on a refusal, so the caller sets it to 200 beforehand.
std::string FakeArchive::takeBatch(const std::string &body, int &status)
{
    const nlohmann::json batch = nlohmann::json::parse(body);
    const std::lock_guard lock(mutex_);
    const nlohmann::json &calls = batch.at("calls");
    if (!batchesRefused_.empty()) {
        status = 400;
        ++refusedBatches_;
        return nlohmann::json{{"error", batchesRefused_}}.dump();
    }
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const auto refused = refused_.find(calls[i].at("id").get<std::int64_t>());
        if (refused != refused_.end()) {
            status = 400;
            ++refusedBatches_;
            // With ids 10, 11 and 12, where 12 is refused for "channel: too big", the error reads
            // "calls[2].channel: too big" and neither 10 nor 11 is taken. Only the first refused
            // call is named.
            return nlohmann::json{{"error", "calls[" + std::to_string(i) + "]." + refused->second}}
                .dump();
        }
    }
    nlohmann::json taken = nlohmann::json::array();
    for (const nlohmann::json &call : calls) {
        calls_.insert(call.at("id").get<std::int64_t>());
        // The answer repeats the ids in the batch's order; an id sent twice is listed twice,
        // though calls_ holds it once.
        taken.push_back(call.at("id"));
    }
    return nlohmann::json{{"taken", taken}}.dump();
}

std::string FakeArchive::deletionOrders() const
{
    const std::lock_guard lock(mutex_);
    nlohmann::json orders = nlohmann::json::array();
    for (const auto &[id, number] : ordered_)
        orders.push_back({{"id", id},
                          {"number", number},
                          {"from", nullptr},
                          {"to", "2100-01-01T00:00:00.000Z"},
                          {"kept", nlohmann::json::array()}});
    return nlohmann::json{{"deletions", orders}}.dump();
}

bool FakeArchive::takeConfirmation(std::int64_t order, const std::string &body)
{
    const nlohmann::json confirmation = nlohmann::json::parse(body);
    const std::lock_guard lock(mutex_);
    // Erasing is both the check and the change: a known order leaves the list that deletionOrders
    // gives, and confirming it again finds nothing.
    if (ordered_.erase(order) == 0)
        return false;
    // The entry is made even when the site names no calls, so an order confirmed as empty still
    // shows in confirmations().
    std::vector<ConfirmedCall> &calls = confirmed_[order];
    for (const nlohmann::json &call : confirmation.at("calls"))
        calls.push_back({call.at("id").get<std::int64_t>(), call.at("start").get<std::string>(),
                         call.at("recording_sha256").is_null()
                             ? std::string()
                             : call.at("recording_sha256").get<std::string>()});
    return true;
}
