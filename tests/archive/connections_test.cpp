// SPDX-License-Identifier: Apache-2.0
// What one connection, or a few, may take of the archive: slow and large
// requests are answered and end, an address holds a few connections, and
// the page answers whatever they do.
#include "rawconnection.h"
#include "samplecalls.h"
#include "serverfixture.h"

#include "archive/credentials.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Opens raw connections that send requests too slowly, too large or in too great a number, and
// checks the status each gets while an ordinary client is still served. SlowClients keeps many
// unfinished requests alive from a thread of its own, so a test can ask for the page meanwhile.
// Other fixtures shorten the time limits or run one test over several sizes of head or reasons for
// refusal.
bool startsWith(const std::string &text, const std::string &start)
{
    return text.rfind(start, 0) == 0;
}

// Clients that each began a request and send the rest of its head a
// header line at a time, never its end, until they stop.
class SlowClients final
{
public:
    SlowClients(int port, const std::vector<std::string> &addresses)
    {
        for (const std::string &address : addresses) {
            auto client = std::make_unique<RawConnection>(port, address);
            client->send("GET / HTTP/1.1\r\nHost: archive\r\n");
            clients_.push_back(std::move(client));
        }
        // Started only once all clients are in the vector, which does not change after that while
        // the thread walks it.
        trickling_ = std::thread([this] {
            while (!stop_) {
                for (const auto &client : clients_)
                    client->send("X-Slow: 1\r\n");
                std::this_thread::sleep_for(200ms);
            }
        });
    }
    ~SlowClients()
    {
        // Set before the join, or the loop would never end. The join comes before the members are
        // destroyed, since the thread uses the clients.
        stop_ = true;
        trickling_.join();
    }
    std::vector<std::unique_ptr<RawConnection>> &clients() { return clients_; }

private:
    std::vector<std::unique_ptr<RawConnection>> clients_;
    // Written by the test's thread and read by the trickling one.
    std::atomic<bool> stop_ = false;
    std::thread trickling_;
};

std::vector<std::string> addressesFrom(int first, int count)
{
    std::vector<std::string> addresses;
    for (int i = 0; i < count; ++i)
        addresses.push_back("127.0.0." + std::to_string(first + i));
    return addresses;
}

class Connections : public ServerFixture
{
protected:
    // The page, as a browser of another address asks for it.
    httplib::Result page()
    {
        httplib::Client browser = client();
        browser.set_read_timeout(20s);
        return browser.Get("/");
    }
};

TEST_F(Connections, ThePageAnswersWhileFiftySlowClientsAreOpen)
{
    // One connection from each of fifty addresses, so the limit per address turns none of them
    // away.
    SlowClients slow(port(), addressesFrom(2, 50));
    for (const auto &client : slow.clients())
        ASSERT_TRUE(client->connected());
    const auto answer = page();
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200);
    // Shows that the slow clients were still being held when the page came, and had not been
    // dropped to make room for it.
    for (const auto &client : slow.clients())
        EXPECT_TRUE(client->waiting());
}

TEST_F(Connections, AnAddressHoldsAFewConnectionsAtOnce)
{
    // Taken from the settings, so the test follows a changed limit; four connections more than
    // that are opened, all from one address.
    const int admitted = settings_.connections.connectionsPerAddress;
    const int refused = 4;
    SlowClients slow(port(), std::vector<std::string>(admitted + refused, "127.0.0.2"));
    // A client that no longer waits counts as answered. The admitted ones never finish their head,
    // so only those turned away should count.
    const auto answered = [&] {
        return std::count_if(slow.clients().begin(), slow.clients().end(),
                             [](const auto &client) { return !client->waiting(); });
    };
    // A guard against hanging, not a measure.
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    while (answered() < refused && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(10ms);
    // Exactly four: more would mean that admitted clients were cut off too, fewer that the limit
    // let too many in.
    ASSERT_EQ(answered(), refused);
    for (const auto &client : slow.clients()) {
        if (client->waiting())
            continue;
        const std::string answer = client->answer();
        EXPECT_TRUE(startsWith(answer, "HTTP/1.1 503 ")) << answer;
    }
    const auto answer = page();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
}

class SlowRequests : public ServerFixture
{
protected:
    void SetUp() override
    {
        // Set before ServerFixture::SetUp runs, and short enough for a slow request to be cut off
        // while a test is still sending it.
        settings_.connections.headTime = 1s;
        settings_.connections.bodyGrace = 500ms;
        settings_.connections.bodyBytesPerSecond = 1000;
        ServerFixture::SetUp();
    }
};

TEST_F(SlowRequests, AHeadThatDoesNotComeWholeInTimeIsAnswered408)
{
    RawConnection slow(port());
    slow.send("GET / HTTP/1.1\r\n");
    // Sends for up to 4 seconds, four times the time allowed for a head. A line comes every 200
    // ms, so it is the whole head that is timed and not the pause between lines.
    for (int i = 0; i < 20 && slow.waiting(); ++i) {
        slow.send("X-Slow: 1\r\n");
        std::this_thread::sleep_for(200ms);
    }
    const std::string answer = slow.answer();
    EXPECT_TRUE(startsWith(answer, "HTTP/1.1 408 ")) << answer;
    EXPECT_NE(answer.find("{\"error\":\"the request's head came too slowly\"}"), std::string::npos)
        << answer;
}

TEST_F(SlowRequests, ABodySlowerThanTheLimitIsAnswered408)
{
    RawConnection slow(port());
    slow.send("POST /login HTTP/1.1\r\nHost: archive\r\nContent-Type: "
              "application/x-www-form-urlencoded\r\nContent-Length: 100000\r\n\r\n");
    // Ten bytes every 100 ms are about 100 bytes a second, a tenth of the rate set above. Even 100
    // rounds send only 1000 of the 100000 bytes announced, so the body never completes.
    for (int i = 0; i < 100 && slow.waiting(); ++i) {
        slow.send(std::string(10, 'a'));
        std::this_thread::sleep_for(100ms);
    }
    const std::string answer = slow.answer();
    EXPECT_TRUE(startsWith(answer, "HTTP/1.1 408 ")) << answer;
    // The rest of the body is still owed on this connection, so no further request could be told
    // apart from it.
    EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer;
}

// A head of many lines, or of long ones, is refused before it costs the
// server more than the limit.
struct LargeHead
{
    const char *name;
    int lines;
    // The length of the header's value alone; its name and line end come on top.
    std::size_t lineLength;
};

class LargeHeads : public ServerFixture, public ::testing::WithParamInterface<LargeHead>
{
};

TEST_P(LargeHeads, AreAnswered431AndTheConnectionEnds)
{
    RawConnection client(port());
    std::string head = "GET /api/me HTTP/1.1\r\nHost: archive\r\n";
    for (int i = 0; i < GetParam().lines; ++i)
        head += "X-Filler-" + std::to_string(i) + ": " + std::string(GetParam().lineLength, 'x') +
                "\r\n";
    // The head is sent with its end, so it is refused for its size and not for being unfinished.
    client.send(head + "\r\n");
    const std::string answer = client.answer();
    EXPECT_TRUE(startsWith(answer, "HTTP/1.1 431 ")) << answer.substr(0, 200);
    EXPECT_NE(answer.find("Connection: close"), std::string::npos);
}

// ManyLines is about 10 KB, less than the head of about 19 KB that AHeadWithinTheLimitsIsServed
// sends, so its number of lines is what is refused. LongLines has fewer lines than that served
// head but some 160 KB. The last two try a single huge line and about 10 MB in all.
INSTANTIATE_TEST_SUITE_P(Heads, LargeHeads,
                         ::testing::Values(LargeHead{"ManyLines", 500, 4},
                                           LargeHead{"LongLines", 40, 4000},
                                           LargeHead{"AMegabyteLine", 1, 1024 * 1024},
                                           LargeHead{"TenMegabytes", 2560, 4000}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Connections, AHeadWithinTheLimitsIsServed)
{
    RawConnection client(port());
    std::string head = "GET / HTTP/1.1\r\nHost: archive\r\nConnection: close\r\n";
    for (int i = 0; i < 90; ++i)
        head += "X-Filler-" + std::to_string(i) + ": " + std::string(200, 'x') + "\r\n";
    client.send(head + "\r\n");
    EXPECT_TRUE(startsWith(client.answer(), "HTTP/1.1 200 "));
}

// Requests on one connection, one after the other, each answered.
TEST_F(Connections, AKeptConnectionTakesRequestAfterRequest)
{
    httplib::Client browser = client();
    // Without this httplib closes the connection after each answer, and the eight requests would
    // use eight connections.
    browser.set_keep_alive(true);
    for (int i = 0; i < 8; ++i) {
        const auto answer = browser.Get("/page.css");
        ASSERT_TRUE(answer) << i;
        EXPECT_EQ(answer->status, 200) << i;
    }
}

// A recording's upload refused before its body is read: its sender, still
// sending the body, reads the answer rather than a reset.
enum class Refusal { UnknownToken, DatabaseFails };

class RefusedUploads : public ServerFixture, public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(RefusedUploads, AreAnsweredToTheirSender)
{
    const auto site = addSite("Recife");
    // Large enough that the sender is still writing when the refusal comes.
    const std::string recording(32 * 1024 * 1024, 'r');
    calls::StoredCall call = sampleCall("2026-12-14T09:00:00Z", "8133445566", "1");
    // The call is stored with the recording's true hash, so the upload can be refused only for the
    // reason of the case.
    call.recordingSha256 = archive::sha256Hex(recording);
    ASSERT_EQ(sendCalls(site, {call})->status, 200);
    httplib::Headers headers = site;
    int expected = 500;
    if (GetParam() == Refusal::UnknownToken) {
        headers = {{"Authorization", "Bearer " + std::string(64, 'f')}};
        expected = 401;
    } else {
        // Makes queries on the calls fail. It comes after sendCalls, which needs the table.
        database_.execute("ALTER TABLE calls RENAME TO calls_gone");
    }
    const auto answer = client().Put("/api/sites/recordings/" + std::to_string(call.id), headers,
                                     recording, "audio/wav");
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, expected);
    // The body was not read to its end, so the connection cannot carry another request.
    EXPECT_EQ(answer->get_header_value("Connection"), "close");
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusedUploads,
                         ::testing::Values(Refusal::UnknownToken, Refusal::DatabaseFails),
                         [](const auto &info) {
                             return info.param == Refusal::UnknownToken ? "UnknownToken"
                                                                        : "DatabaseFails";
                         });

} // namespace
