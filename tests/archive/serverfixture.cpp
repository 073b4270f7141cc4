// SPDX-License-Identifier: Apache-2.0
#include "serverfixture.h"

#include "archive/credentials.h"
#include "archive/scrapers.h"
#include "calljson/calljson.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>

// Runs a real archive server inside the test process and gives tests short ways to talk to it.
// SetUp binds a loopback port and serves on a thread of its own, and TearDown ends that thread
// before the recordings are deleted. The helpers write users, sites and scrapers straight to the
// database and return the header that a request must carry, while logins, calls and the audit go
// over HTTP. stopServing and serveAgain work as a pair on the same port, database and settings, so
// what is stored there outlasts the restart.
void ServerFixture::SetUp()
{
    // The random part keeps test processes running at the same time out of each other's folders.
    recordings_ =
        std::filesystem::temp_directory_path() / ("e1archive-test-" + archive::newSecret());
    std::filesystem::create_directory(recordings_);
    settings_.recordings = recordings_;
    settings_.failedLoginDelay = std::chrono::milliseconds(0);
    server_ = std::make_unique<archive::Server>(database_.archive(), settings_);
    // Binding comes before the thread starts, so the port is known when the first client is made.
    port_ = server_->bindToAnyPort("127.0.0.1");
    ASSERT_GT(port_, 0);
    serving_ = std::thread([this] { server_->run(); });
}

void ServerFixture::TearDown()
{
    stopServing();
    std::filesystem::remove_all(recordings_);
}

void ServerFixture::stopServing()
{
    // The check lets TearDown call this after a test has already stopped the server, or when SetUp
    // failed before the thread started. stop() must come before join(), which would otherwise wait
    // for a run() that does not end.
    if (serving_.joinable()) {
        server_->stop();
        serving_.join();
    }
}

void ServerFixture::serveAgain()
{
    // stopServing must have been called first: the port has to be free, and assigning to a thread
    // that is still joinable ends the process.
    server_ = std::make_unique<archive::Server>(database_.archive(), settings_);
    ASSERT_TRUE(server_->bind("127.0.0.1", port_));
    serving_ = std::thread([this] { server_->run(); });
}

std::string ServerFixture::rawAnswer(const std::string &request) const
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port_));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    // A connection that fails or a request sent only in part leaves the answer empty. MSG_NOSIGNAL
    // keeps a connection closed by the server from killing the process with SIGPIPE.
    if (::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 &&
        ::send(socket, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
        std::array<char, 4096> buffer{};
        const ssize_t got = ::recv(socket, buffer.data(), buffer.size(), 0);
        if (got > 0)
            answer.assign(buffer.data(), static_cast<std::size_t>(got));
    }
    ::close(socket);
    return answer;
}

httplib::Client ServerFixture::client() const
{
    // A new client for each request keeps no cookies, so a session is presented only when the
    // caller passes its header.
    return httplib::Client("127.0.0.1", port_);
}

httplib::Result ServerFixture::login(const std::string &user, const std::string &password)
{
    return client().Post("/login", httplib::Params{{"user", user}, {"password", password}});
}

httplib::Headers ServerFixture::signIn(const std::string &user, archive::Role role,
                                       std::vector<std::string> sites)
{
    // The password is made from the name: "ana" gets "ana-password".
    database_.archive().transact([&](pqxx::work &work) {
        archive::addUser(work, {user, role, std::move(sites)}, user + "-password");
    });
    const auto answer = login(user, user + "-password");
    EXPECT_EQ(answer->status, 303);
    const std::string cookie = answer->get_header_value("Set-Cookie");
    return {{"Cookie", cookie.substr(0, cookie.find(';'))}};
}

httplib::Headers ServerFixture::addSite(const std::string &name)
{
    const std::string token = database_.archive().transact(
        [&](pqxx::work &work) { return archive::addSite(work, name); });
    return {{"Authorization", "Bearer " + token}};
}

httplib::Headers ServerFixture::addScraper(const std::string &name, std::vector<std::string> sites)
{
    const std::string token = database_.archive().transact([&](pqxx::work &work) {
        return archive::addScraper(work, {name, std::move(sites)});
    });
    return {{"Authorization", "Bearer " + token}};
}

httplib::Result ServerFixture::sendCalls(const httplib::Headers &site,
                                         const std::vector<calls::StoredCall> &sent)
{
    return client().Post("/api/sites/calls", site, calls::callsJson(sent).dump(),
                         "application/json");
}

int ServerFixture::count(const std::string &sql)
{
    // The query must return at least one row, its first column a number.
    return database_.archive().transact(
        [&](pqxx::work &work) { return work.exec(sql)[0][0].as<int>(); });
}

nlohmann::json ServerFixture::auditOf(const httplib::Headers &admin, const std::string &action)
{
    nlohmann::json entries = nlohmann::json::array();
    const auto answer = client().Get("/api/audit", admin);
    if (!answer || answer->status != 200) {
        // The failure is recorded without ending the test, and the caller gets an empty array.
        ADD_FAILURE() << "the audit cannot be read: "
                      << (answer ? answer->body : httplib::to_string(answer.error()));
        return entries;
    }
    const nlohmann::json audit = nlohmann::json::parse(answer->body);
    // Only the page the server gives without a query is searched, so entries older than that page
    // are not found.
    for (const nlohmann::json &entry : audit["audit"])
        if (entry["action"] == action)
            entries.push_back(entry);
    return entries;
}
