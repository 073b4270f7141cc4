// SPDX-License-Identifier: Apache-2.0
// The archive behind the nginx of its docs (docs/examples/nginx-e1archive.conf),
// as it is deployed: slow clients held by nginx, not by the archive; each
// client throttled and audited by the address nginx names; sites' uploads
// and exports passed through.
#include "nginxfront.h"
#include "rawconnection.h"
#include "samplecalls.h"
#include "serverfixture.h"

#include "archive/credentials.h"
#include "calljson/calljson.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using archive::Role;

// Runs the test archive behind a real nginx and checks what must survive the extra hop: free
// connections under slow clients, the client's own address, and large uploads and exports. SetUp
// changes the settings before the base fixture's SetUp, then starts nginx against the archive's
// port. Tests reach nginx over TLS, either through an HTTP client or through raw connections made
// from chosen loopback addresses. Users, sites and audit entries are handled through the base
// fixture.
class BehindNginx : public ServerFixture
{
protected:
    void SetUp() override
    {
        settings_.trustedProxy = "127.0.0.1";
        // Fewer connections than the slow clients: were their bodies passed
        // on as they come, the archive would have none left for the page.
        settings_.connections.connections = 8;
        ServerFixture::SetUp();
        front_ = std::make_unique<NginxFront>(recordings_.string() + "-front", port());
        ASSERT_EQ(front_->failure(), "");
    }
    void TearDown() override
    {
        // nginx goes first: it writes into the folder removed next, and it passes requests to the
        // archive that the base then takes down.
        front_.reset();
        std::filesystem::remove_all(recordings_.string() + "-front");
        ServerFixture::TearDown();
    }
    std::unique_ptr<httplib::SSLClient> front() const
    {
        auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", front_->port());
        // The certificate is made for the test and no known authority signed it.
        client->enable_server_certificate_verification(false);
        client->set_read_timeout(20s);
        return client;
    }
    // A sign-in through nginx from a client at `address`.
    std::string loginFrom(const std::string &address, const std::string &password)
    {
        RawConnection client(front_->port(), address, RawConnection::Security::Tls);
        const std::string form = "user=ana&password=" + password;
        client.send("POST /login HTTP/1.1\r\nHost: archive.example.net\r\nConnection: close\r\n"
                    "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                    std::to_string(form.size()) + "\r\n\r\n" + form);
        // Twelve characters hold the version and the status, as in "HTTP/1.1 401".
        return client.answer().substr(0, 12);
    }

    std::unique_ptr<NginxFront> front_;
};

TEST_F(BehindNginx, ThePageAnswersWhileFiftySlowBodiesAreOpen)
{
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 50; ++i) {
        slow.push_back(std::make_unique<RawConnection>(
            front_->port(), "127.0.0." + std::to_string(2 + i), RawConnection::Security::Tls));
        ASSERT_TRUE(slow.back()->connected()) << i;
        // Announces 1000 bytes and sends 5. At one byte every 200 ms the other 995 take 199 s, far
        // beyond the page's 20 s read timeout, so no body is complete when the page is asked for.
        slow.back()->send("POST /login HTTP/1.1\r\nHost: archive.example.net\r\n"
                          "Content-Type: application/x-www-form-urlencoded\r\n"
                          "Content-Length: 1000\r\n\r\nuser=");
    }
    std::atomic<bool> stop = false;
    std::thread trickling([&] {
        while (!stop) {
            for (const auto &client : slow)
                client->send("a");
            std::this_thread::sleep_for(200ms);
        }
    });
    const auto page = front()->Get("/");
    // The thread is stopped and joined before any assertion can leave the test, as destroying a
    // joinable std::thread terminates the program.
    stop = true;
    trickling.join();
    ASSERT_TRUE(page) << httplib::to_string(page.error());
    EXPECT_EQ(page->status, 200);
    for (const auto &client : slow)
        EXPECT_TRUE(client->waiting());
}

TEST_F(BehindNginx, EachClientIsThrottledAndAuditedByItsOwnAddress)
{
    database_.archive().transact([](pqxx::work &work) {
        archive::addUser(work, {"ana", Role::Viewer}, "s3nha");
    });
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(loginFrom("127.0.0.2", "wrong"), "HTTP/1.1 401") << i;
    // The right password is refused too, since five failures have used up this address's
    // allowance. The next line signs in from another address with the same password.
    EXPECT_EQ(loginFrom("127.0.0.2", "s3nha"), "HTTP/1.1 429");
    EXPECT_EQ(loginFrom("127.0.0.3", "s3nha"), "HTTP/1.1 303");
    const auto admin = signIn("vera", Role::Admin);
    const auto refused = auditOf(admin, "login_refused");
    // Five and not six: the throttled attempt is not recorded as login_refused.
    ASSERT_EQ(refused.size(), 5u);
    EXPECT_EQ(refused[0]["address"], "127.0.0.2");
    // The other login on record is vera's, made by signIn just before, so ana's is at index 1.
    EXPECT_EQ(auditOf(admin, "login")[1]["address"], "127.0.0.3");
}

TEST_F(BehindNginx, SitesSendThroughItAndUsersExport)
{
    const auto site = addSite("Recife");
    // Just over 3 MiB, above nginx's default body limit of 1 MB, so the upload passes only if the
    // docs' block raises it.
    const std::string recording = "RIFF....WAVE" + std::string(3 * 1024 * 1024, 'r');
    calls::StoredCall call = sampleCall("2026-12-14T09:00:00Z", "8133445566", "1");
    // The hash goes out with the call, before the recording itself is uploaded.
    call.recordingSha256 = archive::sha256Hex(recording);
    const auto sender = front();
    const auto sent =
        sender->Post("/api/sites/calls", site, calls::callsJson({call}).dump(), "application/json");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->status, 200);
    const auto kept = sender->Put("/api/sites/recordings/" + std::to_string(call.id), site,
                                  recording, "audio/wav");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->status, 200);
    const auto viewer = signIn("vera", Role::Viewer);
    const auto exported = front()->Get("/api/calls.csv", viewer);
    ASSERT_TRUE(exported);
    EXPECT_EQ(exported->status, 200);
    // The heading line and the one call.
    EXPECT_EQ(std::count(exported->body.begin(), exported->body.end(), '\n'), 2);
}

} // namespace
