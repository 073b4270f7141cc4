// SPDX-License-Identifier: Apache-2.0
// e1decode --store --archive: a site's calls and recordings sent to a real
// archive, each once, whatever the archive did meanwhile.
#include "serverfixture.h"
#include "shellrun.h"
#include "tlsfront.h"

#include "sqlite.h"

#include "callstore/callstore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>

namespace {

// Two calls, each recorded: the first answered, the second not.
constexpr const char *kTwoCalls = R"({
  "start": "2026-12-14T09:31:05Z",
  "calls": [
    {"channel": 1, "direction": "incoming", "at": 0.12, "ani": "1140041234", "dnis": "2000",
     "ring": 0.5, "hold": 1.5, "callerAudio": {"type": "tone", "frequency": 700}},
    {"channel": 20, "direction": "outgoing", "at": 0.2, "ani": "", "dnis": "31",
     "result": 2, "answered": false, "ring": 0.4}
  ]
})";

// The command's standard error (its output dropped) and exit status.
ShellRun shell(const std::string &command)
{
    return runShell(command + " 2>&1 >/dev/null");
}

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

class SendingTest : public ServerFixture
{
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        folder_ = recordings_.string() + "-site";
        capture_ = folder_ / "trunk.e1cap";
        store_ = folder_ / "calls.db";
        token_ = folder_ / "token";
        site_ = addSite("Recife");
        std::filesystem::create_directory(folder_);
        std::ofstream(folder_ / "calls.json") << kTwoCalls;
        ASSERT_EQ(shell(std::string(E1DECODE_PATH) + " --write-capture " +
                        (folder_ / "calls.json").string() + " " + capture_.string())
                      .status,
                  0);
        writeToken(site_.find("Authorization")->second.substr(std::string("Bearer ").size()));
    }
    void TearDown() override
    {
        ServerFixture::TearDown();
        std::filesystem::remove_all(folder_);
    }

    void writeToken(const std::string &token)
    {
        std::ofstream(token_, std::ios::trunc) << token << '\n';
        ::chmod(token_.c_str(), 0600);
    }
    // Decodes the capture into the store, and sends when `send`.
    ShellRun decode(bool send = true)
    {
        return send ? decodeSendingTo("http://127.0.0.1:" + std::to_string(port()))
                    : shell(decoding() + " " + capture_.string());
    }
    // Decodes the capture and sends to the archive at url; environment
    // comes before the command (VARIABLE=value …).
    ShellRun decodeSendingTo(const std::string &url, const std::string &environment = {})
    {
        return shell(environment + " " + decoding() + " --archive " + url +
                     " --archive-token-file " + token_.string() + " " + capture_.string());
    }
    std::string decoding() const
    {
        return std::string(E1DECODE_PATH) + " --record " + (folder_ / "rec").string() +
               " --store " + store_.string();
    }
    std::int64_t unsentCalls() const { return calls::CallStore(store_).unsentCount(); }
    std::size_t unsentRecordings() const
    {
        return calls::CallStore(store_).unsentRecordings(100).size();
    }
    // The newest call's recording, inside the store's folder.
    std::filesystem::path recording() const
    {
        const auto calls = calls::CallStore(store_).search({});
        return calls.empty() ? std::filesystem::path()
                             : store_.parent_path() / calls[0].call.recording;
    }
    int archivedCalls() { return count("SELECT count(*) FROM calls WHERE site = 'Recife'"); }
    int keptRecordings()
    {
        return count("SELECT count(*) FROM calls WHERE recording_received IS NOT NULL");
    }

    httplib::Headers site_;
    // Beside the archive's recordings, the site's capture, store and token.
    std::filesystem::path folder_;
    std::filesystem::path capture_;
    std::filesystem::path store_;
    std::filesystem::path token_;
};

TEST_F(SendingTest, SendsTheCallsThenTheRecordings)
{
    const ShellRun run = decode();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(archivedCalls(), 2);
    EXPECT_EQ(keptRecordings(), 2);
    EXPECT_EQ(unsentCalls(), 0);
    EXPECT_EQ(unsentRecordings(), 0u);
    EXPECT_EQ(count("SELECT count(*) FROM calls WHERE ani = '1140041234' AND dnis = '2000' "
                    "AND recording_sha256 IS NOT NULL"),
              1);
}

// Nothing listens: the calls stay in the store, and go on the next run
// once the archive is there, each once.
TEST_F(SendingTest, CallsWaitForAnArchiveThatIsDownAndGoOnceItIsBack)
{
    stopServing();
    const ShellRun down = decode();
    EXPECT_EQ(down.status, 0) << down.output;
    EXPECT_TRUE(contains(down.output, "sending to the archive stopped: the archive at "
                                      "http://127.0.0.1:" +
                                          std::to_string(port()) + " cannot be reached"))
        << down.output;
    EXPECT_TRUE(contains(down.output, "2 calls stay unsent in " + store_.string())) << down.output;
    EXPECT_EQ(unsentCalls(), 2);

    serveAgain();
    const ShellRun back = decode();
    EXPECT_EQ(back.status, 0) << back.output;
    EXPECT_EQ(back.output, "");
    EXPECT_EQ(archivedCalls(), 2);
    EXPECT_EQ(keptRecordings(), 2);
    EXPECT_EQ(unsentCalls(), 0);
    EXPECT_EQ(unsentRecordings(), 0u);
}

// The archive comes back while e1decode still sends: standard error says
// once that sending stopped, then once that it resumed.
TEST_F(SendingTest, SendingResumesWhenTheArchiveComesBack)
{
    stopServing();
    const std::string command = std::string(E1DECODE_PATH) + " --store " + store_.string() +
                                " --archive http://127.0.0.1:" + std::to_string(port()) +
                                " --archive-token-file " + token_.string() + " " +
                                capture_.string() + " 2>&1 >/dev/null";
    FILE *pipe = ::popen(command.c_str(), "r");
    std::string errors;
    std::array<char, 4096> line{};
    while (!contains(errors, "sending to the archive stopped") &&
           std::fgets(line.data(), line.size(), pipe))
        errors += line.data();
    serveAgain();
    while (std::fgets(line.data(), line.size(), pipe))
        errors += line.data();
    const int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << errors;
    EXPECT_EQ(errors.find("sending to the archive stopped"),
              errors.rfind("sending to the archive stopped"))
        << errors;
    EXPECT_TRUE(contains(errors, "e1decode: sending to the archive resumed\n")) << errors;
    EXPECT_FALSE(contains(errors, "unsent")) << errors;
    EXPECT_EQ(archivedCalls(), 2);
    EXPECT_EQ(unsentCalls(), 0);
}

// Following a capture, the calls go as they end, before e1decode stops.
TEST_F(SendingTest, AFollowedCaptureSendsAsItGoes)
{
    const std::string command =
        "exec " + std::string(E1DECODE_PATH) + " --follow --store " + store_.string() +
        " --archive http://127.0.0.1:" + std::to_string(port()) + " --archive-token-file " +
        token_.string() + " " + capture_.string() + " >/dev/null 2>&1 & echo $!; wait";
    FILE *pipe = ::popen(command.c_str(), "r");
    std::array<char, 64> line{};
    ASSERT_TRUE(std::fgets(line.data(), line.size(), pipe));
    const pid_t follower = std::stoi(line.data());
    // A guard against hanging, not a measure.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (archivedCalls() < 2 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(archivedCalls(), 2);
    ::kill(follower, SIGTERM);
    ::pclose(pipe);
    EXPECT_EQ(unsentCalls(), 0);
}

// A store whose marks were lost sends everything again: the archive keeps
// each call once.
TEST_F(SendingTest, AStoreSentTwiceIsArchivedOnce)
{
    ASSERT_EQ(decode().status, 0);
    {
        calls::sql::Database db(store_, calls::sql::Database::Open::ReadWrite);
        db.execute("UPDATE calls SET sent = NULL, recording_sent = NULL");
    }
    ASSERT_EQ(unsentCalls(), 2);
    const ShellRun again = decode();
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(archivedCalls(), 2);
    EXPECT_EQ(keptRecordings(), 2);
    EXPECT_EQ(unsentCalls(), 0);
    EXPECT_EQ(unsentRecordings(), 0u);
}

// The archive was restored from a backup older than the calls it had
// acknowledged: the recordings' uploads find no call, so the calls go
// again, then their recordings.
TEST_F(SendingTest, CallsTheArchiveLostGoAgainWithTheirRecordings)
{
    ASSERT_EQ(decode().status, 0);
    database_.archive().transact(
        [](pqxx::work &work) { work.exec("DELETE FROM calls WHERE site = 'Recife'"); });
    {
        calls::sql::Database db(store_, calls::sql::Database::Open::ReadWrite);
        db.execute("UPDATE calls SET recording_sent = NULL");
    }
    const ShellRun again = decode();
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(again.output, "");
    EXPECT_EQ(archivedCalls(), 2);
    EXPECT_EQ(keptRecordings(), 2);
    EXPECT_EQ(unsentCalls(), 0);
    EXPECT_EQ(unsentRecordings(), 0u);
}

// The recording changed after it was hashed: the archive refuses it, the
// refusal is reported once, and the call stays archived.
TEST_F(SendingTest, ARecordingThatIsNotItsHashIsRefusedAndTheCallKept)
{
    ASSERT_EQ(decode(false).status, 0);
    const std::filesystem::path changed = recording();
    ASSERT_TRUE(std::filesystem::is_regular_file(changed)) << changed;
    std::ofstream(changed, std::ios::app) << "not the recording";

    const ShellRun run = decode();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "is not sent to the archive: the archive refused it: the "
                                     "recording's SHA-256 is "))
        << run.output;
    EXPECT_EQ(archivedCalls(), 2);
    EXPECT_EQ(keptRecordings(), 1);
    EXPECT_EQ(unsentCalls(), 0);
    EXPECT_EQ(unsentRecordings(), 0u);

    const ShellRun again = decode();
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(again.output, "");
}

// A recording whose name ends in no format's extension is not sent as one
// format or another: it is refused and marked so, and the call stays
// archived.
TEST_F(SendingTest, ARecordingOfNoKnownFormatIsRefusedAndTheCallKept)
{
    ASSERT_EQ(decode(false).status, 0);
    const std::filesystem::path wav = recording();
    ASSERT_TRUE(std::filesystem::is_regular_file(wav)) << wav;
    std::filesystem::rename(wav, std::filesystem::path(wav).replace_extension(".mp3"));
    {
        calls::sql::Database db(store_, calls::sql::Database::Open::ReadWrite);
        db.execute("UPDATE calls SET recording = replace(recording, '.wav', '.mp3') "
                   "WHERE id = (SELECT max(id) FROM calls)");
    }

    const ShellRun run = decode();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(contains(run.output, ".mp3 of call ")) << run.output;
    EXPECT_TRUE(contains(run.output, " is not sent to the archive: it cannot be read: no "
                                     "recording format has its name's extension"))
        << run.output;
    EXPECT_EQ(archivedCalls(), 2);
    EXPECT_EQ(keptRecordings(), 1);
    EXPECT_EQ(unsentRecordings(), 0u) << "a refused recording is not tried again";
}

// Recordings of another format go as they are, kept with its extension;
// re-encoded at the site (e1calls --transcode), a call goes again with its
// new hash and its old one, then its new recording, which takes the old
// one's place.
TEST_F(SendingTest, RecordingsReEncodedAtTheSiteGoAgainAndReplaceTheArchivedOnes)
{
    const std::string sending = " --store " + store_.string() +
                                " --archive http://127.0.0.1:" + std::to_string(port()) +
                                " --archive-token-file " + token_.string();
    ShellRun run = shell(std::string(E1DECODE_PATH) + " --record " + (folder_ / "rec").string() +
                         " --format flac" + sending + " " + capture_.string());
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(keptRecordings(), 2);
    const auto extensions = [&] {
        std::multiset<std::string> found;
        for (const auto &entry : std::filesystem::directory_iterator(recordings_))
            found.insert(entry.path().extension().string());
        return found;
    };
    EXPECT_EQ(extensions(), (std::multiset<std::string>{".flac", ".flac"}));
    const auto flacHashes = [&] {
        std::set<std::string> hashes;
        for (const calls::StoredCall &call : calls::CallStore(store_).search({}))
            hashes.insert(call.recordingSha256);
        return hashes;
    }();

    run = runShell(std::string(E1CALLS_PATH) + " --store " + store_.string() +
                   " --transcode --format opus --older-than 0d 2>&1");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(unsentCalls(), 2);
    run = shell(std::string(E1DECODE_PATH) + sending);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(unsentCalls(), 0);
    EXPECT_EQ(unsentRecordings(), 0u);
    EXPECT_EQ(keptRecordings(), 2);
    EXPECT_EQ(extensions(), (std::multiset<std::string>{".opus", ".opus"}));
    EXPECT_EQ(count("SELECT count(*) FROM calls WHERE recording LIKE '%.opus' "
                    "AND recording_replaced IS NOT NULL AND recording_replaced_sha256 IN ('" +
                    *flacHashes.begin() + "', '" + *flacHashes.rbegin() + "')"),
              2);
}

TEST_F(SendingTest, AWrongTokenStopsSendingAndMarksNothing)
{
    writeToken(std::string(64, '0'));
    const ShellRun run = decode();
    EXPECT_EQ(run.status, 3) << run.output;
    EXPECT_TRUE(contains(run.output, "sending to the archive stopped: it refused the site's "
                                     "token (the archive answered 401"))
        << run.output;
    EXPECT_EQ(archivedCalls(), 0);
    EXPECT_EQ(unsentCalls(), 2);
}

TEST_F(SendingTest, ATokenFileOthersMayReadIsRefusedBeforeDecoding)
{
    ::chmod(token_.c_str(), 0644);
    const ShellRun run = decode();
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_TRUE(contains(run.output, token_.string() + " may be read by others than its owner"))
        << run.output;
    EXPECT_FALSE(std::filesystem::exists(store_));
}

// Behind a TLS front, as the archive stands in use: a site that trusts the
// front's certificate sends through it; one that does not, or whose
// certificate is another host's, sends nothing, and its calls wait.
class SendingOverTlsTest : public SendingTest
{
protected:
    void SetUp() override
    {
        SendingTest::SetUp();
        front_ = std::make_unique<TlsFront>(folder_, port());
        ASSERT_TRUE(front_->valid());
    }
    // The front again, with a certificate for another host.
    void certifyAnotherHost()
    {
        front_.reset();
        front_ = std::make_unique<TlsFront>(folder_, port(), "archive.example.net");
        ASSERT_TRUE(front_->valid());
    }
    void expectNothingSent(const ShellRun &run)
    {
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(contains(run.output, "sending to the archive stopped: the archive at " +
                                             frontUrl() + " cannot be reached"))
            << run.output;
        EXPECT_EQ(archivedCalls(), 0);
        EXPECT_EQ(unsentCalls(), 2);
    }
    std::string trusting() const { return "SSL_CERT_FILE=" + front_->certificate().string(); }
    void TearDown() override
    {
        front_.reset();
        SendingTest::TearDown();
    }
    std::string frontUrl() const { return "https://127.0.0.1:" + std::to_string(front_->port()); }

    std::unique_ptr<TlsFront> front_;
};

TEST_F(SendingOverTlsTest, ASiteThatTrustsTheCertificateSendsThroughIt)
{
    const ShellRun run = decodeSendingTo(frontUrl(), trusting());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(archivedCalls(), 2);
    EXPECT_EQ(keptRecordings(), 2);
    EXPECT_EQ(unsentCalls(), 0);
}

TEST_F(SendingOverTlsTest, ACertificateTheSiteDoesNotTrustIsRefused)
{
    expectNothingSent(decodeSendingTo(frontUrl()));
}

TEST_F(SendingOverTlsTest, ATrustedCertificateForAnotherHostIsRefused)
{
    certifyAnotherHost();
    expectNothingSent(decodeSendingTo(frontUrl(), trusting()));
}

} // namespace

namespace {

// A deletion ordered while the site does not send (its logger stopped):
// the site deletes its copies when it next reaches the archive, and the
// archive's report tells when it confirmed and what it deleted.
TEST_F(SendingTest, ADeletionReachesASiteThatWasDownAndIsConfirmedWhenItReturns)
{
    ASSERT_EQ(decode().status, 0);
    ASSERT_EQ(archivedCalls(), 2);
    const auto sitesCalls = calls::CallStore(store_).search({});
    ASSERT_EQ(sitesCalls.size(), 2u);
    const calls::StoredCall &dialled =
        sitesCalls[0].call.dialledNumber == "2000" ? sitesCalls[0] : sitesCalls[1];
    const std::filesystem::path recordingAtSite = store_.parent_path() / dialled.call.recording;
    ASSERT_TRUE(std::filesystem::exists(recordingAtSite));

    const ShellRun ordered =
        runShell(std::string(E1ARCHIVE_PATH) + " --database '" + database_.connectionString() +
                 "' --recordings " + recordings_.string() +
                 " --delete-number 2000 --reason 'pedido do titular' 2>&1");
    ASSERT_EQ(ordered.status, 0) << ordered.output;
    const std::string id = ordered.output.substr(0, ordered.output.find('\n'));
    EXPECT_EQ(archivedCalls(), 1);
    EXPECT_EQ(calls::CallStore(store_).search({}).size(), 2u);

    // The site's sender starts again, with nothing new to send.
    const ShellRun back = shell(std::string(E1DECODE_PATH) + " --store " + store_.string() +
                                " --archive http://127.0.0.1:" + std::to_string(port()) +
                                " --archive-token-file " + token_.string());
    EXPECT_EQ(back.status, 0) << back.output;
    EXPECT_TRUE(contains(back.output, "e1decode: the archive's deletion order " + id +
                                          " of 2000: 1 calls deleted here\n"))
        << back.output;
    const auto left = calls::CallStore(store_).search({});
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].call.dialledNumber, "31");
    EXPECT_FALSE(std::filesystem::exists(recordingAtSite));

    const ShellRun report = runShell(std::string(E1ARCHIVE_PATH) + " --database '" +
                                     database_.connectionString() + "' --deletion-report " + id);
    ASSERT_EQ(report.status, 0) << report.output;
    const nlohmann::json found = nlohmann::json::parse(report.output);
    ASSERT_EQ(found["sites"].size(), 1u);
    EXPECT_EQ(found["sites"][0]["site"], "Recife");
    EXPECT_TRUE(found["sites"][0]["confirmed_at"].is_string());
    ASSERT_EQ(found["sites"][0]["calls"].size(), 1u);
    EXPECT_EQ(found["sites"][0]["calls"][0]["id"], dialled.id);
    EXPECT_EQ(found["sites"][0]["calls"][0]["recording_sha256"], dialled.recordingSha256);
    ASSERT_EQ(found["archive_deleted"].size(), 1u);
    EXPECT_EQ(found["archive_deleted"][0]["recording_sha256"], dialled.recordingSha256);
    EXPECT_EQ(found["archive_deleted"][0]["recording_deleted"], true);

    // Confirmed: the next contact carries nothing out again.
    const ShellRun again = shell(std::string(E1DECODE_PATH) + " --store " + store_.string() +
                                 " --archive http://127.0.0.1:" + std::to_string(port()) +
                                 " --archive-token-file " + token_.string());
    EXPECT_EQ(again.output, "");
}

} // namespace
