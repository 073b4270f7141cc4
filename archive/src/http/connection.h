// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archive/connectionlimits.h"

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace archive {

// One client's connection as the server reads and answers it, within the
// limits: each request's head is read whole before the request is served
// (cpp-httplib then reads it from here), its body at the limits' pace. It
// ends gracefully: the answer goes first, then what the client still sends
// of a body is read and dropped, up to a bound, before it is closed.
class Connection final : public httplib::Stream
{
public:
    // Owns the socket. `wake` becomes readable when the server stops.
    Connection(int socket, int wake, const ConnectionLimits &limits);
    ~Connection() override;
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // The peer's address, as a request's remote_addr has it.
    const std::string &peer() const { return peer_; }

    enum class Head {
        Whole,    // the next request's head is here
        Idle,     // nothing came, or the peer closed: the connection ends
        Slow,     // part of a head came, not all of it in time: 408
        TooLarge, // 431
        Stopped,  // the server stops
    };
    Head awaitHead();
    // The request being served, its head read: its body is what its
    // Content-Length says, or of no known size when chunked.
    void expectBody(const httplib::Request &request);
    // The body was not read to its end (or its end is not known): the
    // connection cannot take another request.
    bool bodyLeft() const;
    // Reading the body stopped because it came too slowly.
    bool bodyTooSlow() const { return bodyTooSlow_; }
    // The answer being sent ends the connection.
    void endAfterAnswer() { ending_ = true; }
    bool ending() const { return ending_; }
    // Answers without a request: the status with {"error": message}, and
    // the connection then ends.
    void refuse(int status, const std::string &message);
    // Ends the connection gracefully (the destructor does, if not yet).
    void end();

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char *data, size_t size) override;
    ssize_t write(const char *data, size_t size) override;
    void get_remote_ip_and_port(std::string &ip, int &port) const override;
    void get_local_ip_and_port(std::string &ip, int &port) const override;
    socket_t socket() const override { return socket_; }

private:
    using Clock = std::chrono::steady_clock;

    // Waits until the socket (or `wake`, when watched) is readable or
    // `until` passes: false when it passed.
    bool readableBefore(Clock::time_point until, bool watchWake) const;
    // When the body's next bytes must have come by.
    Clock::time_point bodyDeadline() const;

    int socket_;
    int wake_;
    const ConnectionLimits &limits_;
    std::string peer_;
    int peerPort_ = -1;
    std::string local_;
    int localPort_ = -1;
    // What came and is not yet read by the request's reader: the head,
    // and what followed it in the same reads.
    std::string buffer_;
    std::size_t taken_ = 0;
    // Of the request being served: its head's size, what of it and its
    // body was read, its body's size, when its head was whole.
    std::size_t headSize_ = 0;
    std::size_t read_ = 0;
    std::optional<std::size_t> bodySize_ = 0;
    Clock::time_point bodyStart_;
    bool bodyTooSlow_ = false;
    bool ending_ = false;
};

} // namespace archive
