// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archive/accounts.h"
#include "archive/server.h"
#include "testdatabase.h"

#include "callstore/storedcall.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// An archive server over a test database, on a free loopback port, its
// recordings in a folder of its own; wrong passwords answered at once.
class ServerFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    httplib::Client client() const;
    // What the server answers first to bytes sent as they are, up to 4 KB.
    std::string rawAnswer(const std::string &request) const;
    // Adds the user and signs them in; the Cookie header that carries the
    // session.
    // A new user, limited to `sites` when any are given, signed in.
    httplib::Headers signIn(const std::string &user, archive::Role role,
                            std::vector<std::string> sites = {});
    // Adds the site; its token as an Authorization header.
    httplib::Headers addSite(const std::string &name);
    // Adds the scraper of /metrics, limited to `sites` when any are given;
    // its token as an Authorization header.
    httplib::Headers addScraper(const std::string &name, std::vector<std::string> sites = {});
    httplib::Result sendCalls(const httplib::Headers &site,
                              const std::vector<calls::StoredCall> &sent);
    httplib::Result login(const std::string &user, const std::string &password);
    int count(const std::string &sql);
    // The audit's newest entries of the action, as the admin reads them.
    nlohmann::json auditOf(const httplib::Headers &admin, const std::string &action);
    int port() const { return port_; }
    archive::Server &server() { return *server_; }
    // The server stops listening, and later listens again on the same port.
    void stopServing();
    void serveAgain();

    TestDatabase database_;
    archive::ServerSettings settings_;
    std::filesystem::path recordings_;

private:
    std::unique_ptr<archive::Server> server_;
    std::thread serving_;
    int port_ = -1;
};
