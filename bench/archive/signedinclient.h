// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archive/database.h"
#include "archive/server.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>
#include <thread>

namespace bench {

// The archive's server on a free loopback port, in this process, and an
// HTTP client signed in to it as a viewer ("bench", made anew), as a
// supervisor's page is.
class SignedInClient
{
public:
    explicit SignedInClient(archive::Database &database);
    ~SignedInClient();
    SignedInClient(const SignedInClient &) = delete;
    SignedInClient &operator=(const SignedInClient &) = delete;

    // The JSON the API answers a GET of `target` (a path and its query);
    // an answer other than 200 ends the benchmark, with its text.
    nlohmann::json get(const std::string &target);
    // The server's port, for sites sending to it.
    int port() const { return port_; }

private:
    archive::Server server_;
    std::thread serving_;
    int port_;
    httplib::Client client_;
    httplib::Headers session_;
};

} // namespace bench
