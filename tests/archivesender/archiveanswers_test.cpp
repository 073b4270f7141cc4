// SPDX-License-Identifier: Apache-2.0
// What the sender makes of answers the real archive never gives: a fake
// archive answers a batch of calls with malformed, oversized or endless
// JSON, or JSON with a member twice. Each is the archive's failure: sending
// stops as when the archive fails, and the call waits in the store.
#include "archivesender/archivesender.h"

#include "casenames.h"
#include "storefixture.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace archivesender {
namespace {

// A JSON list nested `levels` deep around one id.
std::string nested(int levels)
{
    return "{\"taken\": " + std::string(static_cast<std::size_t>(levels), '[') + "1" +
           std::string(static_cast<std::size_t>(levels), ']') + "}";
}

// Longer than any answer the sender reads (1 MB).
constexpr std::size_t kOversized = 2 * 1024 * 1024;

// Well-formed, but oversized.
std::string oversized()
{
    std::string ids;
    while (ids.size() <= kOversized)
        ids += "1, ";
    return "{\"taken\": [" + ids + "1]}";
}

// An archive on a loopback port of its own, answering every batch of calls
// with the status and body it is given, or with a body that never ends.
class FakeArchive final
{
public:
    FakeArchive()
    {
        server_.Post(
            "/api/sites/calls", [this](const httplib::Request &, httplib::Response &response) {
                const std::lock_guard lock(mutex_);
                response.status = status_;
                if (endless_)
                    response.set_chunked_content_provider("application/json", endlessAnswer);
                else
                    response.set_content(body_, "application/json");
            });
        port_ = server_.bind_to_any_port("127.0.0.1");
        serving_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~FakeArchive()
    {
        server_.stop();
        serving_.join();
    }
    FakeArchive(const FakeArchive &) = delete;
    FakeArchive &operator=(const FakeArchive &) = delete;

    void answer(int status, std::string body)
    {
        const std::lock_guard lock(mutex_);
        status_ = status;
        body_ = std::move(body);
        endless_ = false;
    }
    void answerEndlessly()
    {
        const std::lock_guard lock(mutex_);
        status_ = 200;
        endless_ = true;
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    // A list of ids that goes on until the reader hangs up.
    static bool endlessAnswer(std::size_t offset, httplib::DataSink &sink)
    {
        static const std::string ids = [] {
            std::string text;
            for (int i = 0; i < 4096; ++i)
                text += "1, ";
            return text;
        }();
        const std::string part = offset == 0 ? "{\"taken\": [" + ids : ids;
        return sink.write(part.data(), part.size());
    }

    httplib::Server server_;
    std::thread serving_;
    int port_ = -1;
    std::mutex mutex_;
    int status_ = 200;
    std::string body_;
    bool endless_ = false;
};

class ArchiveAnswersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        calls::CallStore store(store_, calls::CallStore::OpenMode::CreateIfMissing);
        callId_ = store
                      .add("Matriz", calls::test::answeredCall("2026-12-14T09:31:05Z", 1,
                                                               "1140041234", "2000"))
                      .id;
    }

    // Starts sending; its reports are kept.
    void send()
    {
        SenderSettings settings;
        settings.store = store_;
        settings.recordings = folder_.path();
        settings.url = parseArchiveUrl(archive_.url());
        settings.token = "token";
        settings.firstPause = std::chrono::milliseconds(20);
        settings.longestPause = std::chrono::milliseconds(20);
        settings.idleCheck = std::chrono::milliseconds(20);
        settings.timeout = std::chrono::seconds(10);
        SenderCallbacks callbacks;
        callbacks.status = [this](const SenderStatus &status) {
            const std::lock_guard lock(mutex_);
            statuses_.push_back(status);
        };
        sender_.emplace(settings, callbacks);
        sender_->wake();
    }
    bool reported(std::size_t count)
    {
        return calls::test::waitUntil([&] {
            const std::lock_guard lock(mutex_);
            return statuses_.size() >= count;
        });
    }
    SenderStatus status(std::size_t index)
    {
        const std::lock_guard lock(mutex_);
        return statuses_.at(index);
    }
    std::int64_t unsent() const { return calls::CallStore(store_).unsentCount(); }

    FakeArchive archive_;
    calls::test::TempFolder folder_;
    std::filesystem::path store_ = folder_ / "Chamadas.db";
    std::int64_t callId_ = 0;
    std::mutex mutex_;
    std::vector<SenderStatus> statuses_;
    std::optional<ArchiveSender> sender_;
};

// An answer to a batch, and what the report of it says.
struct BadAnswer
{
    const char *name;
    int status;
    std::string body;
    std::string detail;
};

void PrintTo(const BadAnswer &answer, std::ostream *out)
{
    *out << answer.name;
}

class BadAnswers : public ArchiveAnswersTest, public ::testing::WithParamInterface<BadAnswer>
{
};

TEST_P(BadAnswers, StopSendingAsTheArchivesFailureAndTheCallWaits)
{
    archive_.answer(GetParam().status, GetParam().body);
    send();
    ASSERT_TRUE(reported(1));
    const SenderStatus stopped = status(0);
    EXPECT_EQ(stopped.state, SenderStatus::State::Stopped);
    EXPECT_EQ(stopped.problem.kind, SendingProblem::Kind::Answered);
    EXPECT_EQ(stopped.problem.status, GetParam().status);
    EXPECT_EQ(stopped.problem.detail, GetParam().detail);
    sender_.reset();
    EXPECT_EQ(unsent(), 1);
}

// Taking the batch, the shared reader's words say why the sender cannot
// read it. A failure's answer gives the archive's own words when it is the
// archive's JSON, else the start of what came (a proxy's page, say).
INSTANTIATE_TEST_SUITE_P(
    Answers, BadAnswers,
    ::testing::Values(
        BadAnswer{"not JSON", 200, "taken: 1",
                  "its answer cannot be read: not valid JSON at line 1, column 2"},
        BadAnswer{"cut short", 200, "{\"taken\": [1,",
                  "its answer cannot be read: not valid JSON at line 1, column 14"},
        BadAnswer{"no taken", 200, "{\"took\": [1]}",
                  "its answer cannot be read: taken: required member is missing"},
        BadAnswer{"taken not a list", 200, "{\"taken\": 1}",
                  "its answer cannot be read: taken: must be a list"},
        BadAnswer{"an id not a number", 200, "{\"taken\": [1, \"2\"]}",
                  "its answer cannot be read: taken[1]: must be an integer from 0 to "
                  "9223372036854775807"},
        BadAnswer{"a negative id", 200, "{\"taken\": [-1]}",
                  "its answer cannot be read: taken[0]: must be an integer from 0 to "
                  "9223372036854775807"},
        BadAnswer{"taken twice", 200, "{\"taken\": [1], \"taken\": [2]}",
                  "its answer cannot be read: repeated member \"taken\""},
        BadAnswer{"nested too deep", 200, nested(150),
                  "its answer cannot be read: JSON nested more than 100 levels deep"},
        BadAnswer{"oversized", 200, oversized(),
                  "its answer cannot be read: the answer is larger than 1 MB"},
        BadAnswer{"the archive's words", 503, "{\"error\": \"the database is down\"}",
                  "the database is down"},
        BadAnswer{"error twice", 503, "{\"error\": \"a\", \"error\": \"b\"}",
                  "{\"error\": \"a\", \"error\": \"b\"}"},
        BadAnswer{"a page", 502, "<html>Bad gateway</html>", "<html>Bad gateway</html>"},
        BadAnswer{"oversized failure", 503, "{\"error\": \"" + std::string(kOversized, 'x') + "\"}",
                  "{\"error\": \"" + std::string(189, 'x')}),
    byName);

// The sender stops reading an answer that goes on: the failure is
// reported, and once the archive answers right again the call goes.
TEST_F(ArchiveAnswersTest, AnEndlessAnswerIsCutShortAndSendingResumesAfter)
{
    archive_.answerEndlessly();
    send();
    ASSERT_TRUE(reported(1));
    EXPECT_EQ(status(0).problem.detail,
              "its answer cannot be read: the answer is larger than 1 MB");
    archive_.answer(200, "{\"taken\": [" + std::to_string(callId_) + "]}");
    ASSERT_TRUE(reported(2));
    EXPECT_EQ(status(1).state, SenderStatus::State::Resumed);
    sender_.reset();
    EXPECT_EQ(unsent(), 0);
}

} // namespace
} // namespace archivesender
