// SPDX-License-Identifier: Apache-2.0
#include "rawconnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>

namespace {

// An IPv4 address as the socket calls take it, the port in network byte order. Port 0, used for
// the client's own end, leaves the choice of a free port to the system.
sockaddr_in loopback(const std::string &address, int port)
{
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, address.c_str(), &socketAddress.sin_addr);
    return socketAddress;
}

} // namespace

// The socket is bound before it connects, since that is what makes the server see `from` as the
// client's address. Where either step fails, or the connection is plain, the TLS pointers stay
// null, and the other methods choose plain or TLS calls by that.
RawConnection::RawConnection(int port, const std::string &from, Security security)
    : socket_(::socket(AF_INET, SOCK_STREAM, 0))
{
    const sockaddr_in source = loopback(from, 0);
    const sockaddr_in server = loopback("127.0.0.1", port);
    connected_ =
        ::bind(socket_, reinterpret_cast<const sockaddr *>(&source), sizeof source) == 0 &&
        ::connect(socket_, reinterpret_cast<const sockaddr *>(&server), sizeof server) == 0;
    if (!connected_ || security == Security::Plain)
        return;
    context_ = SSL_CTX_new(TLS_client_method());
    tls_ = SSL_new(context_);
    SSL_set_fd(tls_, socket_);
    connected_ = SSL_connect(tls_) == 1;
}

RawConnection::~RawConnection()
{
    // Freeing the TLS state does not close a descriptor given by SSL_set_fd, so the socket is
    // closed separately, last.
    if (tls_)
        SSL_free(tls_);
    if (context_)
        SSL_CTX_free(context_);
    ::close(socket_);
}

bool RawConnection::send(std::string_view bytes)
{
    // One call may take only part of the bytes; the rest is sent in the next round.
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error, where SIGPIPE would end
        // the whole test program.
        const long sent = tls_ ? SSL_write(tls_, bytes.data(), static_cast<int>(bytes.size()))
                               : ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

std::string RawConnection::answer(std::chrono::milliseconds bound)
{
    // One deadline for the whole answer: each round waits only for what is left of it.
    const auto giveUp = std::chrono::steady_clock::now() + bound;
    std::string answer;
    std::array<char, 16 * 1024> buffer{};
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            giveUp - std::chrono::steady_clock::now());
        pollfd watched{socket_, POLLIN, 0};
        // Bytes already decrypted inside the TLS layer no longer make the socket readable, so poll
        // is skipped while some are pending.
        if (left.count() <= 0 || ((!tls_ || SSL_pending(tls_) == 0) &&
                                  ::poll(&watched, 1, static_cast<int>(left.count())) <= 0))
            return answer;
        const long got = tls_ ? SSL_read(tls_, buffer.data(), static_cast<int>(buffer.size()))
                              : ::recv(socket_, buffer.data(), buffer.size(), 0);
        if (got <= 0)
            return answer;
        answer.append(buffer.data(), static_cast<std::size_t>(got));
    }
}

// Poll returns at once with a timeout of 0. A close by the server also makes the socket readable,
// so 0 means neither bytes nor an end have come.
bool RawConnection::waiting()
{
    pollfd watched{socket_, POLLIN, 0};
    return connected_ && ::poll(&watched, 1, 0) == 0;
}
