// SPDX-License-Identifier: Apache-2.0
#include "http/connection.h"

#include "http/requesthead.h"

#include <nlohmann/json.hpp>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace archive {

namespace {

using Clock = std::chrono::steady_clock;

// Reads and writes one client's socket against deadlines, so that a slow peer cannot hold a thread
// for long. awaitHead() gathers bytes in a buffer until a request's head is whole; read() then
// hands out that buffer before it turns to the socket. expectBody() notes the body's size, and
// bodyLeft() compares it with what was read to tell whether another request can follow. end()
// closes the sending side, drains what still comes and closes the socket.
enum class Wait { Ready, TimedOut, Stopped };

// Waits for `events` on the socket until `until`; with `wake` >= 0, also
// until the server stops.
Wait waitFor(int socket, short events, int wake, Clock::time_point until)
{
    // The time left is worked out anew in each round, so neither a signal nor the cap on one poll
    // moves the deadline.
    for (;;) {
        // Rounded up, so that 0.4 ms left waits 1 ms rather than counting as passed.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0)
            return Wait::TimedOut;
        std::array<pollfd, 2> watched{{{socket, events, 0}, {wake, POLLIN, 0}}};
        // The cap keeps the count within an int: a wait of 90 s is a poll of 60 s and then one of
        // 30 s.
        const int ready = ::poll(watched.data(), wake >= 0 ? 2 : 1,
                                 static_cast<int>(std::min<long long>(left.count(), 60'000)));
        if (ready < 0 && errno != EINTR)
            return Wait::TimedOut;
        // Looked at before the socket, so a stop wins over bytes that came at the same time.
        if (ready > 0 && wake >= 0 && watched[1].revents != 0)
            return Wait::Stopped;
        // A hangup or an error counts as ready too; the recv or send that follows reports it.
        if (ready > 0 && watched[0].revents != 0)
            return Wait::Ready;
    }
}

// An address and port as numbers, as cpp-httplib names a request's peer.
void numericName(const sockaddr_storage &address, socklen_t size, std::string &host, int &port)
{
    std::array<char, NI_MAXHOST> name{};
    std::array<char, NI_MAXSERV> service{};
    if (::getnameinfo(reinterpret_cast<const sockaddr *>(&address), size, name.data(), name.size(),
                      service.data(), service.size(), NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return;
    host = name.data();
    std::from_chars(service.data(), service.data() + std::strlen(service.data()), port);
}

const char *reasonOf(int status)
{
    switch (status) {
    case 408:
        return "Request Timeout";
    case 431:
        return "Request Header Fields Too Large";
    case 503:
        return "Service Unavailable";
    default:
        return "Error";
    }
}

} // namespace

Connection::Connection(int socket, int wake, const ConnectionLimits &limits)
    : socket_(socket), wake_(wake), limits_(limits)
{
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (::getpeername(socket_, reinterpret_cast<sockaddr *>(&address), &size) == 0)
        numericName(address, size, peer_, peerPort_);
    // The call before may have changed the size, so it is set again.
    size = sizeof address;
    if (::getsockname(socket_, reinterpret_cast<sockaddr *>(&address), &size) == 0)
        numericName(address, size, local_, localPort_);
}

Connection::~Connection()
{
    end();
}

Connection::Head Connection::awaitHead()
{
    // Bytes beyond the last request stay as the start of the next head: with 700 in the buffer and
    // 500 taken, 200 remain.
    buffer_.erase(0, taken_);
    taken_ = 0;
    read_ = 0;
    headSize_ = 0;
    bodySize_ = 0;
    bodyTooSlow_ = false;
    ending_ = false;
    const auto start = Clock::now();
    const auto headDeadline = start + limits_.headTime;
    const auto idleDeadline = std::min(headDeadline, start + limits_.idleTime);
    for (;;) {
        const HeadScan scan = scanHead(buffer_, limits_.headBytes, limits_.headLines);
        if (scan.state == HeadScan::State::Whole) {
            headSize_ = scan.size;
            bodyStart_ = Clock::now();
            return Head::Whole;
        }
        if (scan.state == HeadScan::State::TooLarge)
            return Head::TooLarge;
        // The first byte switches from the idle deadline to the head's. Both count from the same
        // start, so sending a byte now and then gains no time.
        switch (waitFor(socket_, POLLIN, wake_, buffer_.empty() ? idleDeadline : headDeadline)) {
        case Wait::Stopped:
            return Head::Stopped;
        case Wait::TimedOut:
            return buffer_.empty() ? Head::Idle : Head::Slow;
        case Wait::Ready:
            break;
        }
        std::array<char, 4096> chunk{};
        const ssize_t got = ::recv(socket_, chunk.data(), chunk.size(), MSG_DONTWAIT);
        // A peer that closes halfway through a head is Idle, not Slow, as nobody is left to
        // answer.
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
            return Head::Idle;
        if (got > 0)
            buffer_.append(chunk.data(), static_cast<std::size_t>(got));
    }
}

void Connection::expectBody(const httplib::Request &request)
{
    if (request.get_header_value("Transfer-Encoding").find("chunked") != std::string::npos) {
        // With no known size, bodyLeft() stays true, and the connection ends after this answer.
        bodySize_.reset();
        return;
    }
    const std::string length = request.get_header_value("Content-Length");
    std::size_t size = 0;
    // The whole value must be a number: "12x" stops at the x and leaves the size unknown.
    const auto [end, error] = std::from_chars(length.data(), length.data() + length.size(), size);
    if (length.empty())
        bodySize_ = 0;
    else if (error == std::errc() && end == length.data() + length.size())
        bodySize_ = size;
    else
        bodySize_.reset();
}

bool Connection::bodyLeft() const
{
    // With a head of 200 bytes and a body of 50, this is true at 230 read and false at 250. The
    // middle test keeps the unsigned subtraction from wrapping.
    return !bodySize_ || read_ < headSize_ || read_ - headSize_ < *bodySize_;
}

void Connection::refuse(int status, const std::string &message)
{
    const std::string body = nlohmann::json{{"error", message}}.dump();
    const std::string answer =
        "HTTP/1.1 " + std::to_string(status) + ' ' + reasonOf(status) +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\nCache-Control: no-store\r\n\r\n" + body;
    write(answer.data(), answer.size());
}

Connection::Clock::time_point Connection::bodyDeadline() const
{
    // The bytes of the head earn no time. At 1000 bytes a second and a grace of 10 s, 5000 bytes
    // of body move the deadline to 15 s after the head was whole.
    const std::size_t bodyRead = read_ > headSize_ ? read_ - headSize_ : 0;
    const auto paced = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
        static_cast<double>(bodyRead) / static_cast<double>(limits_.bodyBytesPerSecond)));
    return bodyStart_ + limits_.bodyGrace + paced;
}

bool Connection::is_readable() const
{
    // The wake descriptor is not watched here, so a stop does not cut off a request being served.
    return taken_ < buffer_.size() || waitFor(socket_, POLLIN, -1, bodyDeadline()) == Wait::Ready;
}

bool Connection::is_writable() const
{
    return waitFor(socket_, POLLOUT, -1, Clock::now() + limits_.writeTime) == Wait::Ready;
}

ssize_t Connection::read(char *data, size_t size)
{
    // What is buffered goes out first and without waiting, even if it is less than was asked for.
    if (taken_ < buffer_.size()) {
        const std::size_t given = std::min(size, buffer_.size() - taken_);
        std::memcpy(data, buffer_.data() + taken_, given);
        taken_ += given;
        read_ += given;
        return static_cast<ssize_t>(given);
    }
    for (;;) {
        if (waitFor(socket_, POLLIN, -1, bodyDeadline()) != Wait::Ready) {
            bodyTooSlow_ = true;
            return -1;
        }
        const ssize_t got = ::recv(socket_, data, size, MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (got > 0)
            read_ += static_cast<std::size_t>(got);
        return got;
    }
}

ssize_t Connection::write(const char *data, size_t size)
{
    std::size_t sent = 0;
    while (sent < size) {
        // The time limit starts afresh for each part sent, so a large answer may take longer in
        // all while the peer keeps reading.
        if (!is_writable())
            return -1;
        // MSG_NOSIGNAL makes a closed peer an error here instead of a SIGPIPE, which by default
        // ends the process.
        const ssize_t wrote =
            ::send(socket_, data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (wrote < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (wrote <= 0)
            return -1;
        sent += static_cast<std::size_t>(wrote);
    }
    return static_cast<ssize_t>(sent);
}

void Connection::get_remote_ip_and_port(std::string &ip, int &port) const
{
    ip = peer_;
    port = peerPort_;
}

void Connection::get_local_ip_and_port(std::string &ip, int &port) const
{
    ip = local_;
    port = localPort_;
}

// The answer is sent; the peer learns that nothing more comes, and what it
// still sends is read (at the body's pace, up to the limit) until it
// closes too, so that it reads the answer before the connection ends
// rather than a reset for the bytes left unread.
void Connection::end()
{
    // Makes a second call harmless, as when the destructor follows an explicit end().
    if (socket_ < 0)
        return;
    ::shutdown(socket_, SHUT_WR);
    const auto start = Clock::now();
    auto lastCame = start;
    std::size_t drained = 0;
    std::array<char, 16 * 1024> chunk{};
    while (drained < limits_.drainedBytes) {
        const auto paced =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                static_cast<double>(drained) / static_cast<double>(limits_.bodyBytesPerSecond)));
        // Draining stops after a second of silence, or when the bytes fall behind the body's pace,
        // whichever comes first.
        const auto until =
            std::min(lastCame + std::chrono::seconds(1), start + limits_.bodyGrace + paced);
        if (waitFor(socket_, POLLIN, wake_, until) != Wait::Ready)
            break;
        const ssize_t got = ::recv(socket_, chunk.data(), chunk.size(), MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (got <= 0)
            break;
        drained += static_cast<std::size_t>(got);
        lastCame = Clock::now();
    }
    ::close(socket_);
    socket_ = -1;
}

} // namespace archive
