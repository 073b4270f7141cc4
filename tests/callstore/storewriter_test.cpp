// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "storefixture.h"

#include "callstore/callstore.h"
#include "callstore/integrity.h"
#include "callstore/retention.h"
#include "callstore/storewriter.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <mutex>
#include <thread>

namespace calls {
namespace {

using namespace std::chrono_literals;
using test::answeredCall;

// What the writer reported, gathered from its thread.
struct Reports
{
    // The flag is the callback's isNew: false when the call was already in the store.
    std::vector<std::pair<StoredCall, bool>> added;
    std::vector<StoreHealth> health;
    std::vector<std::string> refused;
    // Pairs of calls done and calls in all, in the order they were told.
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
};

class StoreWriterTest : public ::testing::Test
{
protected:
    // Retries and lock waits of 50 ms let an outage test see several failed tries within half a
    // second. The recordings folder is the test's own, so recording paths are given relative to
    // it.
    WriterSettings settings(std::filesystem::path file)
    {
        WriterSettings settings;
        settings.file = std::move(file);
        settings.recordings = folder_.path();
        settings.retryInterval = 50ms;
        settings.busyTimeout = 50ms;
        return settings;
    }
    // The callbacks run on the writer's thread while the test body reads, so each takes the mutex.
    // They hold the fixture's address, so a writer must be destroyed before the fixture; a local
    // of the test body always is.
    WriterCallbacks callbacks()
    {
        return {[this](const StoredCall &call, bool isNew) {
                    const std::lock_guard lock(mutex_);
                    reports_.added.push_back({call, isNew});
                },
                [this](const StoreHealth &health) {
                    const std::lock_guard lock(mutex_);
                    reports_.health.push_back(health);
                },
                [this](const std::string &problem) {
                    const std::lock_guard lock(mutex_);
                    reports_.refused.push_back(problem);
                },
                [this](std::int64_t done, std::int64_t total) {
                    const std::lock_guard lock(mutex_);
                    reports_.progress.emplace_back(done, total);
                }};
    }
    // Gives a copy taken under the lock, which a test can inspect while the writer goes on
    // reporting. Two calls may give different copies, so iterators must not be mixed between them.
    Reports reports()
    {
        const std::lock_guard lock(mutex_);
        return reports_;
    }
    // The states in the order reported, so that a test can compare the whole sequence, repeats
    // included.
    std::vector<StoreHealth::State> healthStates()
    {
        std::vector<StoreHealth::State> states;
        for (const StoreHealth &health : reports().health)
            states.push_back(health.state);
        return states;
    }
    // Opens a connection of its own each time, so it counts what is committed, not what the writer
    // still holds in its queue. It looks at file_ only; tests with a store elsewhere count for
    // themselves.
    std::int64_t storedCalls()
    {
        return CallStore(file_, CallStore::OpenMode::ReadOnly).count({}).calls;
    }

    test::TempFolder folder_;
    // Built from folder_, so it has to be declared after it.
    std::filesystem::path file_ = folder_ / "Chamadas.db";
    std::mutex mutex_;
    Reports reports_;
};

// The start is fixed, so the channel alone tells two calls apart: channel 1 calls from 1155510001,
// channel 2 from 1155510002. Asking twice for the same channel gives the same call, which the
// store takes as a duplicate.
CallRecord callOnChannel(int channel, std::string recording = {})
{
    CallRecord call = answeredCall("2026-12-14T09:31:05Z", channel,
                                   "11555" + std::to_string(10000 + channel), "2000");
    call.recording = std::move(recording);
    return call;
}

TEST_F(StoreWriterTest, CommitsWhatIsAddedAndTellsTheIds)
{
    {
        StoreWriter writer(settings(file_), callbacks());
        writer.add("Matriz", callOnChannel(1));
        writer.add("Matriz", callOnChannel(2));
        // The first call again: it is still reported, but as not new and with the id of the first.
        writer.add("Matriz", callOnChannel(1));
        ASSERT_TRUE(writer.flush(20s));
        EXPECT_EQ(storedCalls(), 2);
    }
    // The writer's destruction ended its thread's reports, so this copy is complete.
    const Reports got = reports();
    ASSERT_EQ(got.added.size(), 3u);
    EXPECT_TRUE(got.added[0].second);
    EXPECT_TRUE(got.added[1].second);
    EXPECT_FALSE(got.added[2].second);
    EXPECT_EQ(got.added[2].first.id, got.added[0].first.id);
    const auto stored = CallStore(file_).call(got.added[1].first.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->call.channel, 2);
    EXPECT_EQ(stored->site, "Matriz");
    EXPECT_TRUE(got.health.empty());
}

TEST_F(StoreWriterTest, TheStoreIsMadeAsTheWriterStarts)
{
    StoreWriter writer(settings(file_), callbacks());
    // The file appears before its schema is committed.
    const auto opens = [&] {
        // A StoreError means that the file or its tables are not there yet, so it counts as "not
        // yet" and waitUntil tries again.
        try {
            return CallStore(file_, CallStore::OpenMode::ReadOnly).count({}).calls == 0;
        } catch (const StoreError &) {
            return false;
        }
    };
    EXPECT_TRUE(test::waitUntil(opens));
}

// A store of the version before the traffic figures builds them as the
// writer opens it, on its thread, telling how far it has come; a store the
// writer makes has nothing to build.
TEST_F(StoreWriterTest, AnOlderStoreBuildsItsFiguresAsTheWriterOpensIt)
{
    // The two sites make two trunks of one call each, hence a total of 2 in the progress and two
    // trunks in the figures.
    test::makeOlderStore(file_, test::kVersionBeforeTraffic,
                         {{"Matriz", callOnChannel(1)}, {"Filial", callOnChannel(2)}});
    {
        StoreWriter writer(settings(file_), callbacks());
        // No call is added, so there is nothing to flush; this waits for the attempt to open the
        // store, during which the figures are built.
        ASSERT_TRUE(writer.triedOpening(20s));
    }
    const std::vector<std::pair<std::int64_t, std::int64_t>> told = {{0, 2}, {2, 2}};
    EXPECT_EQ(reports().progress, told);
    EXPECT_EQ(CallStore(file_, CallStore::OpenMode::ReadOnly).trafficTrunks().size(), 2u);
    EXPECT_TRUE(reports().health.empty());
}

TEST_F(StoreWriterTest, AStoreTheWriterMakesHasNoFiguresToBuild)
{
    {
        StoreWriter writer(settings(file_), callbacks());
        ASSERT_TRUE(writer.triedOpening(20s));
    }
    // Having no reports at all passes too, as all_of is true of an empty list; what may not appear
    // is a total above zero.
    const auto progress = reports().progress;
    EXPECT_TRUE(std::all_of(progress.begin(), progress.end(),
                            [](const auto &report) { return report.second == 0; }));
}

TEST_F(StoreWriterTest, CommitsWithinASecondWithoutBeingAsked)
{
    StoreWriter writer(settings(file_), callbacks());
    writer.add("Matriz", callOnChannel(1));
    // There is no flush here, so the commit has to come from the writer's own timing. The call is
    // reported once it is committed, so the count that follows needs no wait.
    EXPECT_TRUE(test::waitUntil([&] { return reports().added.size() == 1; }));
    EXPECT_EQ(storedCalls(), 1);
}

TEST_F(StoreWriterTest, TheDestructorCommitsWhatIsQueued)
{
    {
        StoreWriter writer(settings(file_), callbacks());
        // Thirty different channels make thirty different calls, none merged as a duplicate.
        // Nothing flushes them before the scope ends.
        for (int channel = 1; channel <= 30; ++channel)
            writer.add("Matriz", callOnChannel(channel));
    }
    EXPECT_EQ(storedCalls(), 30);
}

TEST_F(StoreWriterTest, RefusesARecordNoStoreCanKeep)
{
    StoreWriter writer(settings(file_), callbacks());
    // The refusal is thrown to the caller by add itself, before the record is queued, and so does
    // not come through the refused callback.
    EXPECT_THROW(writer.add("Matriz", callOnChannel(0)), std::invalid_argument);
    EXPECT_THROW(writer.add("", callOnChannel(1)), std::invalid_argument);
}

// One order of events: whether the recording closes before its call is added, and whether its hash
// comes with it.
struct HashOrder
{
    std::string name;
    bool closedBeforeTheCall;
    bool hashGiven;
};

class RecordingHashTest : public StoreWriterTest, public ::testing::WithParamInterface<HashOrder>
{
};

TEST_P(RecordingHashTest, IsKeptBesideItsCall)
{
    const std::string path = "09/GLogger01-20261214_093105.wav";
    test::writeFile(folder_ / path, "RIFF and some sound");
    // Computed from the same file, so the expected value is the same whether the writer is given
    // the hash or works it out.
    const std::string sha256 = sha256OfFile(folder_ / path);
    {
        StoreWriter writer(settings(file_), callbacks());
        // An empty hash leaves the writer to read the file and hash it.
        const auto close = [&] {
            writer.recordingClosed(path, GetParam().hashGiven ? sha256 : std::string());
        };
        // The hash arrives before any call names the recording, so the writer has to hold it until
        // the call is stored.
        if (GetParam().closedBeforeTheCall)
            close();
        writer.add("Matriz", callOnChannel(1, path));
        if (!GetParam().closedBeforeTheCall) {
            // Committed on its own first.
            ASSERT_TRUE(writer.flush(20s));
            // The call's row is already committed here, so the hash has to be added to an existing
            // row.
            close();
        }
        ASSERT_TRUE(writer.flush(20s));
    }
    const auto recordings = CallStore(file_).recordings(0, 10);
    ASSERT_EQ(recordings.size(), 1u);
    EXPECT_EQ(recordings[0].path, path);
    EXPECT_EQ(recordings[0].sha256, sha256);
    EXPECT_TRUE(reports().refused.empty());
}

INSTANTIATE_TEST_SUITE_P(Orders, RecordingHashTest,
                         ::testing::Values(HashOrder{"ClosedAfterTheCall", false, false},
                                           HashOrder{"ClosedBeforeTheCall", true, false},
                                           HashOrder{"HashGivenAfter", false, true},
                                           HashOrder{"HashGivenBefore", true, true}),
                         byName);

TEST_F(StoreWriterTest, ASweepsRemovalsAreMarkedThroughTheWriter)
{
    const std::string old = "08/GLogger01-20261201_081500.wav";
    const std::string recent = "09/GLogger01-20261214_093105.wav";
    test::writeFile(folder_ / old, "old sound");
    test::writeFile(folder_ / recent, "recent sound");
    // Thirteen days before the sweep's "now", so past its limit of 7 days; the other call is of
    // the same day.
    CallRecord oldCall = answeredCall("2026-12-01T08:15:00Z", 1, "1155501234", "2000");
    oldCall.recording = old;
    {
        StoreWriter writer(settings(file_), callbacks());
        writer.add("Matriz", oldCall);
        writer.add("Matriz", callOnChannel(2, recent));
        // The sweep reads through a connection of its own, so both calls must be committed before
        // it starts.
        ASSERT_TRUE(writer.flush(20s));
        // Read only: the marks can reach the store only through the writer's queue.
        const CallStore reader(file_, CallStore::OpenMode::ReadOnly);
        const Time now = test::at("2026-12-14T12:00:00Z");
        const SweepResult swept = sweepRecordings(
            reader, folder_.path(), {.days = 7, .gigabytes = std::nullopt}, now,
            [](const std::string &) { return false; },
            [&](std::vector<std::int64_t> ids, std::optional<Time> when) {
                // Ids that come with a time are marked as removed at that time; ids without one
                // are handed back as kept.
                if (when)
                    writer.recordingsRemoved(std::move(ids), *when);
                else
                    writer.recordingsKept(std::move(ids));
            });
        EXPECT_EQ(swept.files, 1);
        // The marks were only queued by the sweep, so they need a flush of their own.
        ASSERT_TRUE(writer.flush(20s));
    }
    EXPECT_FALSE(std::filesystem::exists(folder_ / old));
    EXPECT_TRUE(std::filesystem::exists(folder_ / recent));
    // A recording marked as removed is no longer listed, so only the recent one is left.
    const auto kept = CallStore(file_).recordings(0, 10);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].path, recent);
}

TEST_F(StoreWriterTest, ARecordingThatCannotBeReadIsReported)
{
    StoreWriter writer(settings(file_), callbacks());
    // One file that does not exist and one path that leaves the recordings folder. Neither holds
    // up the queue: the flush still succeeds, and the problems are told in the order of the
    // closings.
    writer.recordingClosed("09/none.wav");
    writer.recordingClosed("../outside.wav");
    ASSERT_TRUE(writer.flush(20s));
    const Reports got = reports();
    ASSERT_EQ(got.refused.size(), 2u);
    EXPECT_EQ(got.refused[0], "cannot hash the recording 09/none.wav: no such file");
    EXPECT_NE(got.refused[1].find("../outside.wav: not a path inside"), std::string::npos)
        << got.refused[1];
}

// A store that cannot be written for a while, and how it is mended.
struct Outage
{
    std::string name;
    // Makes the store unwritable; returns what mends it.
    std::function<std::function<void()>(const std::filesystem::path &file)> begin;
};

class OutageTest : public StoreWriterTest, public ::testing::WithParamInterface<Outage>
{
};

TEST_P(OutageTest, IsReportedOnceAndTheQueuedCallsWrittenAfter)
{
    // The store has a folder of its own, so that an outage can move it away without touching the
    // rest of the test's folder.
    const std::filesystem::path file = folder_ / "store" / "Chamadas.db";
    std::filesystem::create_directories(file.parent_path());
    {
        // Closed again at once, so the outage starts from a complete store that no connection of
        // the test holds open.
        const CallStore made(file, CallStore::OpenMode::CreateIfMissing);
    }
    // Begun before the writer exists, so that its very first attempt fails.
    const auto mend = GetParam().begin(file);

    StoreWriter writer(settings(file), callbacks());
    writer.add("Matriz", callOnChannel(1));
    writer.add("Matriz", callOnChannel(2));
    ASSERT_TRUE(test::waitUntil([&] { return !reports().health.empty(); }));
    // Many retries later, still one report.
    std::this_thread::sleep_for(500ms);
    // With the store still out of reach, flush has to give up at its time limit and say so rather
    // than wait for the mending.
    EXPECT_FALSE(writer.flush(100ms));
    ASSERT_EQ(healthStates(), std::vector{StoreHealth::State::Failing});
    const StoreHealth failing = reports().health[0];
    EXPECT_EQ(failing.file, file);
    // A match at position 0 tests the beginning only, because the reason after the colon depends
    // on the outage.
    EXPECT_EQ(failing.message().rfind("cannot write the store " + file.string() + ": ", 0), 0u)
        << failing.message();
    // Calls are reported once they are stored, so none may be told while the store is failing.
    EXPECT_TRUE(reports().added.empty());

    mend();
    // The same writer recovers by its own retries; nothing restarts it or adds the calls again.
    ASSERT_TRUE(writer.flush(20s));
    EXPECT_EQ(healthStates(),
              (std::vector{StoreHealth::State::Failing, StoreHealth::State::Writing}));
    EXPECT_EQ(reports().health[1].message(), "the store " + file.string() + " is written again");
    EXPECT_EQ(reports().added.size(), 2u);
    EXPECT_EQ(CallStore(file).count({}).calls, 2);
}

// Renaming keeps the store's content, so the calls can be written once the folder is back. The
// returned function holds copies of both paths, as it runs after this one has returned.
std::function<void()> folderGone(const std::filesystem::path &file)
{
    const auto folder = file.parent_path();
    const auto aside = folder.parent_path() / "aside";
    std::filesystem::rename(folder, aside);
    return [=] { std::filesystem::rename(aside, folder); };
}

// Another program holds the write lock.
std::function<void()> locked(const std::filesystem::path &file)
{
    sqlite3 *other = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // The lock is held until the COMMIT in the returned function, which also closes the connection
    // and so must be called exactly once.
    EXPECT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    return [other] {
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    };
}

INSTANTIATE_TEST_SUITE_P(Outages, OutageTest,
                         ::testing::Values(Outage{"FolderGone", folderGone},
                                           Outage{"LockedByAnotherProgram", locked}),
                         byName);

TEST_F(StoreWriterTest, PastTheQueuesBoundNewCallsAreDroppedAndCounted)
{
    // Its folder is not made yet, so the store cannot be opened and the queue only fills.
    const std::filesystem::path file = folder_ / "store" / "Chamadas.db";
    WriterSettings bounded = settings(file);
    bounded.maxQueued = 3;
    StoreWriter writer(bounded, callbacks());
    // Channels 1 to 3 fill the queue of three; 4 and 5 find it full and are dropped.
    for (int channel = 1; channel <= 5; ++channel)
        writer.add("Matriz", callOnChannel(channel));
    ASSERT_TRUE(test::waitUntil([&] { return healthStates().size() == 2; }));
    EXPECT_EQ(healthStates(),
              (std::vector{StoreHealth::State::Failing, StoreHealth::State::Dropping}));

    // The folder is all that was missing: the writer makes the store in it at its next try.
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(writer.flush(20s));
    ASSERT_EQ(healthStates().size(), 3u);
    // Five calls added less three queued.
    EXPECT_EQ(reports().health[2].dropped, 2);
    EXPECT_EQ(reports().health[2].message(),
              "the store " + file.string() + " is written again; 2 calls were lost");
    // The calls share one start time, and the search lists the last added first: channels 3, 2, 1.
    const auto kept = CallStore(file).search({});
    ASSERT_EQ(kept.size(), 3u);
    // The oldest stay.
    EXPECT_EQ(kept[0].call.channel, 3);
    EXPECT_EQ(kept[2].call.channel, 1);
}

} // namespace
} // namespace calls
