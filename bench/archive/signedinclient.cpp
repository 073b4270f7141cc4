// SPDX-License-Identifier: Apache-2.0
#include "signedinclient.h"

#include "archive/accounts.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace bench {

namespace {

archive::ServerSettings benchSettings()
{
    archive::ServerSettings settings;
    settings.recordings = std::filesystem::temp_directory_path();
    return settings;
}

} // namespace

// The port is bound before the client is made, since client_ is declared after port_ and needs its
// value. The serving thread starts in the body, once the user exists.
SignedInClient::SignedInClient(archive::Database &database)
    : server_(database, benchSettings()), port_(server_.bindToAnyPort("127.0.0.1")),
      client_("127.0.0.1", port_)
{
    database.transact([](pqxx::work &work) {
        // Clears the user an earlier run left, in the same transaction that adds it anew.
        work.exec("DELETE FROM users WHERE name = 'bench'");
        archive::addUser(work, {"bench", archive::Role::Viewer}, "bench-password");
    });
    serving_ = std::thread([this] { server_.run(); });
    client_.set_read_timeout(std::chrono::minutes(5));
    const auto login =
        client_.Post("/login", httplib::Params{{"user", "bench"}, {"password", "bench-password"}});
    const std::string cookie = login ? login->get_header_value("Set-Cookie") : "";
    // Just the part before the first ';' is sent back: "s=1; Path=/" gives "s=1". Without a ';'
    // the whole value is kept.
    session_ = {{"Cookie", cookie.substr(0, cookie.find(';'))}};
}

SignedInClient::~SignedInClient()
{
    // Stopping comes first: the join waits for run() to return, and destroying a thread still
    // joinable would end the program.
    server_.stop();
    serving_.join();
}

nlohmann::json SignedInClient::get(const std::string &target)
{
    const auto answer = client_.Get(target, session_);
    if (!answer || answer->status != 200) {
        std::fprintf(stderr, "archive_bench: %s failed: %s\n", target.c_str(),
                     answer ? answer->body.c_str() : httplib::to_string(answer.error()).c_str());
        std::exit(1);
    }
    return nlohmann::json::parse(answer->body);
}

} // namespace bench
