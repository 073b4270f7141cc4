// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "storefixture.h"

#include "callrecord/utctime.h"
#include "callstore/callstore.h"

#include <gtest/gtest.h>

namespace calls {
namespace {

using test::answeredCall;
using test::at;

class CallStoreTest : public ::testing::Test
{
protected:
    test::TempFolder folder_;
    CallStore store_{folder_ / "Chamadas.db", CallStore::OpenMode::CreateIfMissing};
};

TEST_F(CallStoreTest, KeepsEveryFieldOfACall)
{
    CallRecord call = answeredCall("2026-12-14T09:31:05.120Z", 7, "1155501234", "2000");
    call.board = 2;
    call.port = 37;
    call.direction = Direction::Outgoing;
    call.clear = *call.answer + milliseconds(61'250);
    call.category = 11;
    call.bSignal = 6;
    call.recording = "09/GLogger37-20261214_093105.wav";
    call.meteringPulses = 3;
    const auto added = store_.add("Matriz", call, "ab12");
    ASSERT_TRUE(added.isNew);

    const auto stored = store_.call(added.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->id, added.id);
    EXPECT_EQ(stored->site, "Matriz");
    const CallRecord &back = stored->call;
    EXPECT_EQ(back.board, 2);
    EXPECT_EQ(back.port, 37);
    EXPECT_EQ(back.channel, 7);
    EXPECT_EQ(back.direction, Direction::Outgoing);
    EXPECT_EQ(back.seizure, call.seizure);
    EXPECT_EQ(back.answer, call.answer);
    EXPECT_EQ(back.clear, call.clear);
    EXPECT_EQ(back.end, call.end);
    EXPECT_EQ(back.talkTime(), milliseconds(61'250));
    EXPECT_EQ(back.callingNumber, "1155501234");
    EXPECT_FALSE(back.callingNumberRestricted);
    EXPECT_EQ(back.dialledNumber, "2000");
    EXPECT_EQ(back.category, 11);
    EXPECT_EQ(back.bSignal, 6);
    EXPECT_EQ(back.recording, "09/GLogger37-20261214_093105.wav");
    EXPECT_EQ(back.meteringPulses, 3);
    EXPECT_EQ(stored->recordingSha256, "ab12");
    EXPECT_FALSE(stored->recordingRemoved);
}

TEST_F(CallStoreTest, KeepsWhatACallLacksAsNothing)
{
    CallRecord call;
    call.channel = 30;
    call.seizure = at("2026-12-14T09:31:05.120Z");
    call.callingNumberRestricted = true;
    const auto stored = store_.call(store_.add("Filial", call).id);
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->call.answer);
    EXPECT_FALSE(stored->call.clear);
    EXPECT_FALSE(stored->call.end);
    EXPECT_FALSE(stored->call.category);
    EXPECT_FALSE(stored->call.bSignal);
    EXPECT_TRUE(stored->call.callingNumberRestricted);
    EXPECT_EQ(stored->call.callingNumber, "");
    EXPECT_EQ(stored->call.recording, "");
    EXPECT_EQ(stored->recordingSha256, "");
    EXPECT_EQ(stored->call.talkTime(), 0);
}

TEST_F(CallStoreTest, TheSameCallIsKeptOnce)
{
    const CallRecord call = answeredCall("2026-12-14T09:31:05.120Z", 7, "1155501234", "2000");
    const auto first = store_.add("Matriz", call);
    const auto again = store_.add("Matriz", call);
    EXPECT_TRUE(first.isNew);
    EXPECT_FALSE(again.isNew);
    EXPECT_EQ(again.id, first.id);
    EXPECT_EQ(store_.count({}).calls, 1);

    CallRecord otherChannel = call;
    otherChannel.channel = 8;
    EXPECT_TRUE(store_.add("Matriz", otherChannel).isNew);
    EXPECT_TRUE(store_.add("Filial", call).isNew);
    EXPECT_EQ(store_.count({}).calls, 3);
}

TEST_F(CallStoreTest, IdsFollowTheSeizure)
{
    const auto later = store_.add("Matriz", answeredCall("2026-12-14T09:31:05.121Z", 1, "1", "2"));
    const auto earlier =
        store_.add("Matriz", answeredCall("2026-12-14T09:31:05.120Z", 1, "1", "2"));
    const auto sameMillisecond =
        store_.add("Matriz", answeredCall("2026-12-14T09:31:05.120Z", 2, "1", "2"));
    EXPECT_LT(earlier.id, sameMillisecond.id);
    EXPECT_LT(sameMillisecond.id, later.id);
    // The id reads as the seizure in milliseconds and a rank.
    EXPECT_EQ(earlier.id, at("2026-12-14T09:31:05.120Z") / 1000 * 1000);
    EXPECT_EQ(sameMillisecond.id, earlier.id + 1);
}

struct UnstorableCall
{
    std::string name;
    std::string site;
    int channel;
    Time seizure;
    std::string variant = kBrazilVariant;
};

class UnstorableCallTest : public CallStoreTest,
                           public ::testing::WithParamInterface<UnstorableCall>
{
};

TEST_P(UnstorableCallTest, IsRefused)
{
    CallRecord call = answeredCall("2026-12-14T09:31:05Z", 1, "1", "2");
    call.channel = GetParam().channel;
    call.seizure = GetParam().seizure;
    call.variant = GetParam().variant;
    EXPECT_THROW(store_.add(GetParam().site, call), std::invalid_argument);
    EXPECT_EQ(store_.count({}).calls, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, UnstorableCallTest,
    ::testing::Values(UnstorableCall{"NoSite", "", 1, seconds(1'800'000'000)},
                      UnstorableCall{"ChannelZero", "Matriz", 0, seconds(1'800'000'000)},
                      UnstorableCall{"Channel31", "Matriz", 31, seconds(1'800'000'000)},
                      UnstorableCall{"Before1970", "Matriz", 1, -seconds(1)},
                      UnstorableCall{"VariantOfNoName", "Matriz", 1, seconds(1'800'000'000), "pt"},
                      UnstorableCall{"NoVariant", "Matriz", 1, seconds(1'800'000'000), ""}),
    byName);

TEST_F(CallStoreTest, RecordingsAreHashedAndMarkedRemoved)
{
    CallRecord first = answeredCall("2026-12-14T09:31:05Z", 1, "1", "2");
    first.recording = "09/a.wav";
    CallRecord second = answeredCall("2026-12-14T10:31:05Z", 1, "1", "2");
    second.recording = "10/b.wav";
    const CallRecord unrecorded = answeredCall("2026-12-14T11:31:05Z", 1, "1", "2");
    const auto firstId = store_.add("Matriz", first).id;
    const auto secondId = store_.add("Matriz", second).id;
    store_.add("Matriz", unrecorded);

    EXPECT_EQ(store_.setRecordingHash("10/b.wav", "beef"), 1);
    EXPECT_EQ(store_.setRecordingHash("11/none.wav", "beef"), 0);
    store_.markRecordingRemoved(firstId, at("2027-01-14T00:00:00Z"));

    const auto kept = store_.recordings(0, 10);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].callId, secondId);
    EXPECT_EQ(kept[0].path, "10/b.wav");
    EXPECT_EQ(kept[0].sha256, "beef");
    EXPECT_TRUE(store_.recordings(secondId, 10).empty());
    EXPECT_EQ(store_.call(firstId)->recordingRemoved, at("2027-01-14T00:00:00Z"));
}

TEST_F(CallStoreTest, AWriteIsAllOrNothing)
{
    EXPECT_THROW(store_.write([&] {
        store_.add("Matriz", answeredCall("2026-12-14T09:31:05Z", 1, "1", "2"));
        throw std::runtime_error("stopped half-way");
    }),
                 std::runtime_error);
    EXPECT_EQ(store_.count({}).calls, 0);
    store_.write([&] { store_.add("Matriz", answeredCall("2026-12-14T09:31:05Z", 1, "1", "2")); });
    EXPECT_EQ(store_.count({}).calls, 1);
}

} // namespace
} // namespace calls
