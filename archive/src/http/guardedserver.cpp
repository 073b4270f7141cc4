// SPDX-License-Identifier: Apache-2.0
#include "http/guardedserver.h"

#include "http/connection.h"
#include "http/connectionthreads.h"

#include <nlohmann/json.hpp>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <system_error>

namespace archive {

namespace {

using httplib::Request;
using httplib::Response;

// Threads beyond the connections served, for those refused meanwhile.
constexpr int kRefusingThreads = 16;

// The connection this thread serves, for its answer's last look.
thread_local Connection *servedNow = nullptr;

void replaceAnswer(Response &response, int status, const std::string &message)
{
    response.status = status;
    response.body = nlohmann::json{{"error", message}}.dump();
    response.content_provider_ = nullptr;
    response.content_length_ = 0;
    response.headers.erase("Content-Type");
    response.headers.erase("Content-Length");
    response.set_header("Content-Type", "application/json");
    response.set_header("Content-Length", std::to_string(response.body.size()));
}

// A body that came too slowly is answered so; an answer that leaves a body
// unread ends the connection, as does one that says so.
void finishAnswer(Response &response)
{
    if (!servedNow)
        return;
    if (servedNow->bodyTooSlow())
        replaceAnswer(response, 408, "the request's body came too slowly");
    if (servedNow->bodyLeft() || response.get_header_value("Connection") == "close") {
        servedNow->endAfterAnswer();
        response.headers.erase("Keep-Alive");
        response.headers.erase("Connection");
        response.set_header("Connection", "close");
    }
}

} // namespace

GuardedServer::GuardedServer(const ConnectionLimits &limits, const std::string &trustedProxy,
                             Handler answerHeaders)
    : limits_(limits), slots_(limits.connectionsPerAddress, limits.connections, trustedProxy),
      wake_(::eventfd(0, EFD_CLOEXEC))
{
    if (wake_ < 0)
        throw std::system_error(errno, std::generic_category(), "cannot make the server's stop");
    new_task_queue = [this] {
        return new ConnectionThreads(static_cast<std::size_t>(limits_.connections) +
                                     kRefusingThreads);
    };
    set_post_routing_handler(
        [answerHeaders = std::move(answerHeaders)](const Request &request, Response &response) {
            finishAnswer(response);
            if (answerHeaders)
                answerHeaders(request, response);
        });
}

GuardedServer::~GuardedServer()
{
    ::close(wake_);
}

bool GuardedServer::bindTo(const std::string &host, int port)
{
    return listensWider(bind_to_port(host, port));
}

int GuardedServer::bindToAnyPort(const std::string &host)
{
    const int port = bind_to_any_port(host);
    listensWider(port > 0);
    return port;
}

// cpp-httplib listens with room for five connections waiting to be
// accepted; a burst of them would wait for their peers to try again.
bool GuardedServer::listensWider(bool bound)
{
    if (bound)
        ::listen(svr_sock_, SOMAXCONN);
    return bound;
}

void GuardedServer::stopServing()
{
    stopping_ = true;
    const std::uint64_t once = 1;
    if (::write(wake_, &once, sizeof once) != sizeof once)
        std::perror("e1archive: cannot wake the connections to stop");
    stop();
}

bool GuardedServer::process_and_close_socket(socket_t socket)
{
    // An answer goes at once: held back for the acknowledgement of the one
    // before (Nagle's algorithm), which the client delays in turn, each
    // request after the first on a kept connection would wait 40 ms.
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    Connection connection(socket, wake_, limits_);
    if (!slots_.take(connection.peer())) {
        connection.refuse(503, "too many connections at once; try again in a moment");
        return true;
    }
    serve(connection);
    connection.end();
    slots_.give(connection.peer());
    return true;
}

// The connection's requests, one after the other, each whole before it is
// served.
void GuardedServer::serve(Connection &connection)
{
    for (std::size_t served = 0; served < keep_alive_max_count_; ++served) {
        switch (connection.awaitHead()) {
        case Connection::Head::Whole:
            break;
        case Connection::Head::Slow:
            return connection.refuse(408, "the request's head came too slowly");
        case Connection::Head::TooLarge:
            return connection.refuse(431, "the request's head is larger than the archive takes");
        case Connection::Head::Idle:
        case Connection::Head::Stopped:
            return;
        }
        const bool last = served + 1 == keep_alive_max_count_ || stopping_;
        bool closed = false;
        servedNow = &connection;
        const bool answered = process_request(connection, last, closed, [&](Request &request) {
            connection.expectBody(request);
            request.ranges.clear();
        });
        servedNow = nullptr;
        if (!answered || closed || last || connection.ending())
            return;
    }
}

} // namespace archive
