// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archive/connectionlimits.h"
#include "http/addressslots.h"

#include <httplib.h>

#include <atomic>
#include <string>

namespace archive {

// cpp-httplib's server with its connections served within limits
// (connection.h): a thread per connection while the limits allow
// (connectionthreads.h), a few at once per address (addressslots.h), each
// request's head read whole, with bounds, before cpp-httplib reads the
// request from it. cpp-httplib's own answers to Range requests are wrong
// (beyond the end, several ranges): its ranges are never applied, and a
// route that serves parts of a file reads the Range header itself.
class GuardedServer final : public httplib::Server
{
public:
    // `trustedProxy` (empty: none) is counted in the whole only.
    // `answerHeaders` adds the server's headers to every answer.
    GuardedServer(const ConnectionLimits &limits, const std::string &trustedProxy,
                  Handler answerHeaders);
    ~GuardedServer() override;
    GuardedServer(const GuardedServer &) = delete;
    GuardedServer &operator=(const GuardedServer &) = delete;

    // cpp-httplib's bind, with room for more connections waiting to be
    // accepted than its own.
    bool bindTo(const std::string &host, int port);
    int bindToAnyPort(const std::string &host);
    // Ends the connections that wait for a request, then the server.
    void stopServing();

private:
    bool process_and_close_socket(socket_t socket) override;
    void serve(class Connection &connection);
    bool listensWider(bool bound);

    ConnectionLimits limits_;
    AddressSlots slots_;
    int wake_ = -1;
    std::atomic<bool> stopping_ = false;
};

} // namespace archive
