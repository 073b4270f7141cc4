// SPDX-License-Identifier: Apache-2.0
// A real Prometheus server (Debian's), started on loopback with a
// configuration of its own in a temporary folder, scrapes a running
// archive with a scraper's token; its query API returns the archive's
// series.
#include "serverfixture.h"

#include "archive/credentials.h"
#include "livestate/statusjson.h"

#include "loopbackport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Runs Prometheus as a child process beside the archive's server. SetUp writes its token and
// configuration and then forks; query polls its HTTP API; TearDown stops it before the archive's
// server goes.
class PrometheusTest : public ServerFixture
{
protected:
    void SetUp() override
    {
        // Goes first: the token, the folder and the port used below all come from the running
        // archive.
        ServerFixture::SetUp();
        folder_ = recordings_ / "prometheus";
        std::filesystem::create_directories(folder_ / "data");
        // Drops the 7 characters of "Bearer ", as Prometheus puts the scheme before the file's
        // content itself.
        const std::string token = addScraper("prometheus").find("Authorization")->second.substr(7);
        std::ofstream(folder_ / "token") << token;
        std::filesystem::permissions(folder_ / "token", std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::owner_write);
        // Scraping every second lets the series appear well within the 30 s that query waits.
        std::ofstream(folder_ / "prometheus.yml")
            << "global:\n  scrape_interval: 1s\n  evaluation_interval: 1s\n"
               "scrape_configs:\n  - job_name: e1archive\n    metrics_path: /metrics\n"
               "    authorization:\n      credentials_file: "
            << (folder_ / "token").string()
            << "\n    static_configs:\n      - targets: ['127.0.0.1:" << port() << "']\n";
        // Picked before the fork, so that the child listens on the same port the parent will
        // query.
        prometheusPort_ = freeLoopbackPort();
        pid_ = fork();
        if (pid_ == 0) {
            const std::string config = "--config.file=" + (folder_ / "prometheus.yml").string();
            const std::string data = "--storage.tsdb.path=" + (folder_ / "data").string();
            const std::string listen =
                "--web.listen-address=127.0.0.1:" + std::to_string(prometheusPort_);
            const std::string log = (folder_ / "prometheus.log").string();
            // The first open empties the log and the second appends to it, so both streams end up
            // in the one file that a failing test prints.
            freopen(log.c_str(), "w", stderr);
            freopen(log.c_str(), "a", stdout);
            execlp("prometheus", "prometheus", config.c_str(), data.c_str(), listen.c_str(),
                   "--log.level=warn", static_cast<char *>(nullptr));
            // Reached only if exec failed. _exit ends the child without running the exit handlers
            // or flushing the buffers it copied from the test process.
            _exit(127);
        }
        ASSERT_GT(pid_, 0);
    }
    void TearDown() override
    {
        // Needed because kill with a pid of -1 would signal every process the user may signal.
        // Waiting then ensures that Prometheus has stopped using its folder before the base
        // fixture tears down.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        ServerFixture::TearDown();
    }
    // The query's result, once it has one, within 30 s.
    json query(const std::string &promql)
    {
        httplib::Client prometheus("127.0.0.1", prometheusPort_);
        const auto until = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < until) {
            const auto answer = prometheus.Get("/api/v1/query?query=" +
                                               httplib::detail::encode_query_param(promql));
            // A refused connection while Prometheus starts, an error status and an empty result
            // all mean "not yet", and lead to another try after 250 ms.
            if (answer && answer->status == 200) {
                const json body = json::parse(answer->body, nullptr, false);
                if (body.is_object() && body.value("status", "") == "success" &&
                    !body["data"]["result"].empty())
                    return body["data"]["result"];
            }
            std::this_thread::sleep_for(250ms);
        }
        // Empty after the 30 s, so the callers' checks on the size fail instead of the test
        // hanging.
        return json::array();
    }

    std::filesystem::path folder_;
    int prometheusPort_ = 0;
    pid_t pid_ = -1;
};

TEST_F(PrometheusTest, ScrapesTheArchiveAndAnswersWithItsSeries)
{
    const httplib::Headers site = addSite("Recife");
    livestate::Trunk trunk(2, "Placa 2");
    const calls::Time at = calls::seconds(1'800'000'000);
    trunk.lineSignal(at, 0, 1, 0b0001);
    // Puts the one trunk in alarm, which the trunks_in_alarm series must later count as 1.
    trunk.alarm(at, 1, 16, true);
    const auto fed = client().Post("/api/sites/live", site,
                                   json{{"snapshot", true},
                                        {"trunks", {livestate::trunkJson(trunk, at)}},
                                        {"outbox", {{"calls", 7}, {"recordings", 0}}}}
                                       .dump(),
                                   "application/json");
    ASSERT_TRUE(fed);
    ASSERT_EQ(fed->status, 200);

    // The comparison drops a series whose value is not 1, so query keeps waiting until a scrape
    // has succeeded instead of returning an early 0.
    const json up = query("up{job=\"e1archive\"} == 1");
    ASSERT_EQ(up.size(), 1u) << std::ifstream(folder_ / "prometheus.log").rdbuf();
    const json waiting = query("e1logger_archive_site_calls_waiting{site=\"Recife\"}");
    ASSERT_EQ(waiting.size(), 1u);
    // Prometheus gives a sample as a timestamp and then the value as text, hence index 1 and the
    // quoted 7, which is the outbox count posted above.
    EXPECT_EQ(waiting[0]["value"][1], "7");
    const json alarmed = query("e1logger_archive_site_trunks_in_alarm");
    ASSERT_EQ(alarmed.size(), 1u);
    EXPECT_EQ(alarmed[0]["metric"]["site"], "Recife");
    EXPECT_EQ(alarmed[0]["value"][1], "1");
    const json silent = query("e1logger_archive_site_silent{site=\"Recife\"}");
    ASSERT_EQ(silent.size(), 1u);
    EXPECT_EQ(silent[0]["value"][1], "0");
    // The scrapes themselves are counted, by route and status.
    const json scrapes =
        query("e1logger_archive_requests_total{route=\"/metrics\",status=\"200\"}");
    ASSERT_EQ(scrapes.size(), 1u);
    // Scrapes go on every second while the test runs, so the count has a lower bound but no exact
    // value.
    EXPECT_GE(std::stod(scrapes[0]["value"][1].get<std::string>()), 1.0);
}

} // namespace
