// SPDX-License-Identifier: Apache-2.0
// e1decode sending a store to an archive that misbehaves as a failing one
// does: it lives on, says so, and sends what waits once the archive takes
// it.
#include "e1decoderun.h"
#include "fakearchive.h"
#include "storefixture.h"

#include "callstore/integrity.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

namespace e1::test {
namespace {

// Far more than a connection's buffers hold: the upload is being written
// when the archive hangs up.
constexpr std::size_t kRecordingBytes = 16 * 1024 * 1024;

class E1DecodeSendingTest : public E1DecodeTest
{
protected:
    void SetUp() override
    {
        std::ofstream(token_) << "token\n";
        ::chmod(token_.c_str(), 0600);
    }
    // e1decode keeping its calls in the store and sending them, with the
    // arguments after.
    CommandRun sending(const std::string &arguments)
    {
        return run("--store " + store_.string() + " --archive " + archive_.url() +
                   " --archive-token-file " + token_.string() + " " + arguments);
    }

    FakeArchive archive_;
    std::filesystem::path store_ = folder_ / "Chamadas.db";
    std::filesystem::path token_ = folder_ / "token";
};

// The archive answers an upload before reading it and hangs up: the write
// that follows meets a closed connection, which is an outage like any
// other.
TEST_F(E1DecodeSendingTest, AnUploadHungUpOnIsAnOutageAndTheRecordingGoesLater)
{
    ASSERT_EQ(
        run("--write-capture " + writePlan(kTwoCalls).string() + " " + capture_.string()).status,
        0);
    archive_.hangUpOnUploads(1);
    const std::int64_t id = calls::test::addRecordedCall(
        store_, folder_.path(), "2026-12-14T08:00:00Z", "rec/earlier.wav", kRecordingBytes, true);

    const CommandRun result = sending(capture_.string());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("e1decode: sending to the archive stopped: the archive at " +
                              archive_.url() +
                              " cannot be reached (it closed the connection while the recording "
                              "was sent); the calls wait in the store and go when it answers\n"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("e1decode: sending to the archive resumed\n"), std::string::npos)
        << result.err;
    EXPECT_EQ(archive_.hungUp(), 1);
    ASSERT_TRUE(archive_.recordings().contains(id));
    EXPECT_EQ(archive_.recordings().at(id), kRecordingBytes);
    EXPECT_EQ(archive_.calls().size(), 2u);
}

// With no capture, e1decode sends what the store holds and exits.
TEST_F(E1DecodeSendingTest, WithoutACaptureSendsWhatTheStoreHolds)
{
    const std::int64_t recorded = calls::test::addRecordedCall(
        store_, folder_.path(), "2026-12-14T08:00:00Z", "rec/a.wav", 1000, false);
    const std::int64_t other =
        calls::CallStore(store_)
            .add("Matriz", calls::test::answeredCall("2026-12-14T09:00:00Z", 2, "1", "2"))
            .id;

    const CommandRun result = sending("");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(archive_.calls(), (std::set<std::int64_t>{recorded, other}));
    EXPECT_TRUE(archive_.recordings().contains(recorded));
    calls::CallStore kept(store_);
    EXPECT_EQ(kept.unsentCount(), 0);
    EXPECT_EQ(kept.unsentRecordingCount(), 0);
}

// Sending stops: e1decode exits with 3 and counts what stays, for the
// next run.
TEST_F(E1DecodeSendingTest, WithoutACaptureCountsWhatStaysWhenSendingStops)
{
    calls::test::addRecordedCall(store_, folder_.path(), "2026-12-14T08:00:00Z", "rec/a.wav", 1000,
                                 false);
    archive_.hangUpOnUploads(1000);
    const CommandRun result = sending("");
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_NE(result.err.find("e1decode: sending to the archive stopped: "), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("e1decode: 1 recording stays unsent in " + store_.string() +
                              "; the next run with this store sends them\n"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(archive_.calls().size(), 1u);
    EXPECT_EQ(calls::CallStore(store_).unsentRecordingCount(), 1);
}

// The run that carried out the archive's deletion order is killed while it
// waits for the archive to take the confirmation: the next run, which finds
// nothing more to delete, confirms every call the killed one deleted.
TEST_F(E1DecodeSendingTest, ADeletionConfirmedAfterTheRunWasKilledNamesEveryCallDeleted)
{
    const std::int64_t first = calls::test::addRecordedCall(
        store_, folder_.path(), "2026-12-14T08:00:00Z", "rec/a.wav", 1000, true);
    const std::int64_t second = calls::test::addRecordedCall(
        store_, folder_.path(), "2026-12-14T09:00:00Z", "rec/b.wav", 2000, true);
    const std::int64_t other =
        calls::CallStore(store_)
            .add("Matriz", calls::test::answeredCall("2026-12-14T10:00:00Z", 2, "1133334444", "31"))
            .id;
    const std::vector<FakeArchive::ConfirmedCall> deleted = {
        {first, "2026-12-14T08:00:00.000Z", calls::sha256OfFile(folder_ / "rec/a.wav")},
        {second, "2026-12-14T09:00:00.000Z", calls::sha256OfFile(folder_ / "rec/b.wav")}};
    archive_.orderDeletion(7, "2000");
    archive_.leaveConfirmationsUnanswered(1);
    {
        Background killed({E1DECODE_PATH, "--store", store_.string(), "--archive", archive_.url(),
                           "--archive-token-file", token_.string()});
        ASSERT_TRUE(
            calls::test::waitUntil([&] { return archive_.confirmationsUnanswered() == 1; }));
        killed.kill();
    }
    EXPECT_FALSE(std::filesystem::exists(folder_ / "rec/a.wav"));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "rec/b.wav"));
    const auto left = calls::CallStore(store_).search({});
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].id, other);
    EXPECT_TRUE(archive_.confirmations().empty());
    EXPECT_FALSE(calls::CallStore(store_).deletionConfirmed(7));

    const CommandRun again = sending("");
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.err,
              "e1decode: the archive's deletion order 7 of 2000: 2 calls deleted here\n");
    ASSERT_TRUE(archive_.confirmations().contains(7));
    EXPECT_EQ(archive_.confirmations().at(7), deleted);
    EXPECT_TRUE(calls::CallStore(store_).deletionConfirmed(7));
}

TEST_F(E1DecodeSendingTest, WithoutACaptureAStoreThatIsNotThereIsTold)
{
    const CommandRun result = sending("");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "e1decode: cannot use the store " + store_.string() + ": no such file\n");
    EXPECT_FALSE(std::filesystem::exists(store_));
}

} // namespace
} // namespace e1::test
