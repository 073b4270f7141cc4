// SPDX-License-Identifier: Apache-2.0
// A store on a disk that filled up: its readers open it and search it all
// the same (the browser, e1calls, the sender), and its writer keeps the
// calls waiting until the disk has room again.
#include "smalldisk.h"
#include "storefixture.h"

#include "callstore/callstore.h"
#include "callstore/storewriter.h"

#include <gtest/gtest.h>

namespace calls {
namespace {

// The tests put a store on a small disk of their own, fill the disk once a first call is stored,
// and check what still works. One opens the store read-only and searches it; the other takes a
// StoreWriter from a full disk back to one with room and compares the health reports it gave on
// the way.
constexpr std::uintmax_t kDiskBytes = 4 * 1024 * 1024;

class FullDiskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so neither test touches a disk that
        // was not mounted.
        if (!disk_.mounted())
            GTEST_SKIP() << "a full disk needs a tmpfs of the test's own: " << disk_.whyNot();
    }

    // Declared before file_, whose initialiser uses it.
    SmallDisk disk_{kDiskBytes};
    std::filesystem::path file_ = disk_ / "Chamadas.db";
};

TEST_F(FullDiskTest, AReaderOpensTheStoreNoOneWrites)
{
    // The temporary closes at the end of this statement, before the disk is filled.
    CallStore(file_, CallStore::OpenMode::CreateIfMissing)
        .add("Matriz", test::answeredCall("2026-12-14T09:31:05Z", 1, "1155501234", "2000"));
    disk_.fill();
    const CallStore reader(file_, CallStore::OpenMode::ReadOnly);
    EXPECT_EQ(reader.search({}).size(), 1u);
}

TEST_F(FullDiskTest, TheWritersCallsWaitForRoom)
{
    // Declared before the writer, so they outlive it: the callback holds references to both.
    std::vector<StoreHealth> reports;
    std::mutex mutex;
    WriterSettings settings;
    settings.file = file_;
    settings.recordings = disk_.path();
    settings.retryInterval = std::chrono::milliseconds(50);
    WriterCallbacks callbacks;
    callbacks.health = [&](const StoreHealth &health) {
        const std::lock_guard lock(mutex);
        reports.push_back(health);
    };
    StoreWriter writer(settings, callbacks);
    writer.add("Matriz", test::answeredCall("2026-12-14T09:31:05Z", 1, "1155501234", "2000"));
    // The first call must be stored before the disk fills, since the read below expects exactly
    // that one.
    ASSERT_TRUE(writer.flush(std::chrono::seconds(20)));
    disk_.fill();
    for (int call = 0; call < 2000; ++call) {
        CallRecord record = test::answeredCall("2026-12-14T10:00:00Z", 1 + call % 30,
                                               "11" + std::to_string(40000000 + call), "2000");
        record.seizure += seconds(call);
        writer.add("Matriz", record);
    }
    EXPECT_FALSE(writer.flush(std::chrono::milliseconds(500)));
    // Read while the writer cannot write.
    EXPECT_EQ(CallStore(file_, CallStore::OpenMode::ReadOnly).search({}).size(), 1u);
    disk_.free();
    ASSERT_TRUE(writer.flush(std::chrono::seconds(20)));
    EXPECT_EQ(CallStore(file_, CallStore::OpenMode::ReadOnly).count({}).calls, 2001);
    const std::lock_guard lock(mutex);
    // One report for each change of state: neither the first successful flush nor repeated
    // failures add any.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].state, StoreHealth::State::Failing);
    EXPECT_EQ(reports[1].state, StoreHealth::State::Writing);
}

} // namespace
} // namespace calls
