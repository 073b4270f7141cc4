// SPDX-License-Identifier: Apache-2.0
#include "storefixture.h"

#include "callstore/callstore.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace calls {
namespace {

using test::answeredCall;
using test::at;

const Time kAcknowledged = at("2026-12-15T10:00:00Z");

std::vector<std::int64_t> idsOf(const std::vector<StoredCall> &calls)
{
    std::vector<std::int64_t> ids;
    std::transform(calls.begin(), calls.end(), std::back_inserter(ids),
                   [](const StoredCall &call) { return call.id; });
    return ids;
}

std::vector<std::int64_t> idsOf(const std::vector<StoredRecording> &recordings)
{
    std::vector<std::int64_t> ids;
    std::transform(recordings.begin(), recordings.end(), std::back_inserter(ids),
                   [](const StoredRecording &recording) { return recording.callId; });
    return ids;
}

class OutboxTest : public ::testing::Test
{
protected:
    // A recorded call, added out of the order of its seizure.
    std::int64_t addRecorded(std::string_view seizure, std::string recording)
    {
        CallRecord call = answeredCall(seizure, 1, "1155501234", "2000");
        call.recording = std::move(recording);
        return store_.add("Matriz", call).id;
    }
    void sendAll() { store_.markSent(store_.unsentCalls(100), kAcknowledged); }

    test::TempFolder folder_;
    CallStore store_{folder_ / "Chamadas.db", CallStore::OpenMode::CreateIfMissing};
};

TEST_F(OutboxTest, CallsWaitOldestFirstUntilMarkedSent)
{
    const auto late = addRecorded("2026-12-14T11:00:00Z", "11/c.wav");
    const auto early = addRecorded("2026-12-14T09:00:00Z", "09/a.wav");
    const auto middle = addRecorded("2026-12-14T10:00:00Z", "10/b.wav");

    EXPECT_EQ(idsOf(store_.unsentCalls(2)), (std::vector{early, middle}));
    EXPECT_EQ(store_.unsentCount(), 3);
    EXPECT_EQ(store_.markSent(store_.unsentCalls(2), kAcknowledged), 2);
    EXPECT_EQ(idsOf(store_.unsentCalls(100)), (std::vector{late}));
    EXPECT_EQ(store_.unsentCount(), 1);
    EXPECT_EQ(store_.markSent(store_.unsentCalls(100), kAcknowledged), 1);
    EXPECT_TRUE(store_.unsentCalls(100).empty());
    EXPECT_EQ(store_.unsentCount(), 0);
}

// A call is read, the writer sets its hash before the archive answers: the
// acknowledgement is of the call without it, so the call waits still.
TEST_F(OutboxTest, ACallChangedWhileItWasSentWaitsStill)
{
    const auto id = addRecorded("2026-12-14T09:00:00Z", "09/a.wav");
    const auto read = store_.unsentCalls(100);
    store_.setRecordingHash("09/a.wav", std::string(64, 'a'));

    EXPECT_EQ(store_.markSent(read, kAcknowledged), 0);
    const auto waiting = store_.unsentCalls(100);
    ASSERT_EQ(idsOf(waiting), (std::vector{id}));
    EXPECT_EQ(waiting[0].recordingSha256, std::string(64, 'a'));
    EXPECT_EQ(store_.markSent(waiting, kAcknowledged), 1);
}

TEST_F(OutboxTest, AHashOrARemovalAfterSendingSendsTheCallAgain)
{
    const auto hashed = addRecorded("2026-12-14T09:00:00Z", "09/a.wav");
    const auto removed = addRecorded("2026-12-14T10:00:00Z", "10/b.wav");
    addRecorded("2026-12-14T11:00:00Z", "11/c.wav");
    sendAll();

    store_.setRecordingHash("09/a.wav", std::string(64, 'a'));
    store_.markRecordingRemoved(removed, at("2027-01-14T00:00:00Z"));
    EXPECT_EQ(idsOf(store_.unsentCalls(100)), (std::vector{hashed, removed}));

    sendAll();
    // The same again is no news.
    store_.setRecordingHash("09/a.wav", std::string(64, 'a'));
    store_.markRecordingRemoved(removed, at("2027-01-14T00:00:00Z"));
    EXPECT_TRUE(store_.unsentCalls(100).empty());
}

// A recording goes once its call is sent and it is closed and hashed, not
// after retention removed it; taken or refused, it is not offered again.
TEST_F(OutboxTest, RecordingsFollowTheirSentCallsOldestFirst)
{
    addRecorded("2026-12-14T08:00:00Z", "08/open.wav");
    const auto refused = addRecorded("2026-12-14T09:00:00Z", "09/a.wav");
    const auto taken = addRecorded("2026-12-14T10:00:00Z", "10/b.wav");
    const auto removed = addRecorded("2026-12-14T11:00:00Z", "11/c.wav");
    store_.add("Matriz", answeredCall("2026-12-14T12:00:00Z", 2, "1", "2"));
    for (const char *path : {"09/a.wav", "10/b.wav", "11/c.wav"})
        store_.setRecordingHash(path, std::string(64, path[1]));
    store_.markRecordingRemoved(removed, at("2027-01-14T00:00:00Z"));
    EXPECT_TRUE(store_.unsentRecordings(100).empty());

    sendAll();
    const auto waiting = store_.unsentRecordings(100);
    EXPECT_EQ(idsOf(waiting), (std::vector{refused, taken}));
    EXPECT_EQ(waiting[1].path, "10/b.wav");
    EXPECT_EQ(waiting[1].sha256, std::string(64, '0'));
    EXPECT_TRUE(store_.markRecordingRefused(waiting[0], kAcknowledged));
    EXPECT_TRUE(store_.markRecordingSent(waiting[1], kAcknowledged));
    EXPECT_TRUE(store_.unsentRecordings(100).empty());
}

// A refused recording whose file was hashed anew goes again, after its
// call has told the archive the new hash.
TEST_F(OutboxTest, ANewHashOffersARefusedRecordingAgain)
{
    const auto id = addRecorded("2026-12-14T09:00:00Z", "09/a.wav");
    store_.setRecordingHash("09/a.wav", std::string(64, 'a'));
    sendAll();
    const auto read = store_.unsentRecordings(100);
    ASSERT_EQ(idsOf(read), (std::vector{id}));
    store_.setRecordingHash("09/a.wav", std::string(64, 'b'));
    EXPECT_FALSE(store_.markRecordingRefused(read[0], kAcknowledged));
    EXPECT_TRUE(store_.unsentRecordings(100).empty());

    sendAll();
    const auto again = store_.unsentRecordings(100);
    ASSERT_EQ(idsOf(again), (std::vector{id}));
    EXPECT_EQ(again[0].sha256, std::string(64, 'b'));
}

// A call the archive refused waits no more, whatever changes after: its
// hash, its removal.
TEST_F(OutboxTest, ARefusedCallWaitsNoMore)
{
    const auto early = addRecorded("2026-12-14T09:00:00Z", "09/a.wav");
    const auto refused = addRecorded("2026-12-14T10:00:00Z", "10/b.wav");
    store_.markRefused(refused, kAcknowledged);
    EXPECT_EQ(idsOf(store_.unsentCalls(100)), (std::vector{early}));
    EXPECT_EQ(store_.unsentCount(), 1);

    store_.setRecordingHash("10/b.wav", std::string(64, 'b'));
    store_.markRecordingRemoved(refused, at("2027-01-14T00:00:00Z"));
    EXPECT_EQ(idsOf(store_.unsentCalls(100)), (std::vector{early}));
    sendAll();
    EXPECT_EQ(store_.unsentCount(), 0);
}

// The recordings that wait are walked a slice at a time, past those a
// sender skips for now, and counted.
TEST_F(OutboxTest, RecordingsWaitingAreWalkedAfterAnId)
{
    std::vector<std::int64_t> ids;
    for (const char *hour : {"09", "10", "11"}) {
        const std::string path = std::string(hour) + "/a.wav";
        ids.push_back(addRecorded("2026-12-14T" + std::string(hour) + ":00:00Z", path));
        store_.setRecordingHash(path, std::string(64, 'a'));
    }
    sendAll();
    EXPECT_EQ(store_.unsentRecordingCount(), 3);
    EXPECT_EQ(idsOf(store_.unsentRecordings(1, ids[0])), (std::vector{ids[1]}));
    EXPECT_EQ(idsOf(store_.unsentRecordings(100, ids[1])), (std::vector{ids[2]}));
    EXPECT_TRUE(store_.unsentRecordings(100, ids[2]).empty());
    store_.markRecordingSent(store_.unsentRecordings(1)[0], kAcknowledged);
    EXPECT_EQ(store_.unsentRecordingCount(), 2);
}

} // namespace
} // namespace calls
