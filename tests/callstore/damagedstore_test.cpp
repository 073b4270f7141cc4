// SPDX-License-Identifier: Apache-2.0
// A store whose file a disk damaged: SQLite's quick check finds it, and
// every failure it causes says the store is damaged.
#include "storefixture.h"

#include "callstore/callstore.h"

#include <gtest/gtest.h>

namespace calls {
namespace {

class DamagedStoreTest : public ::testing::Test
{
protected:
    DamagedStoreTest()
    {
        CallStore store(file_, CallStore::OpenMode::CreateIfMissing);
        store.write([&] {
            for (int call = 0; call < 2000; ++call) {
                CallRecord record =
                    test::answeredCall("2026-12-14T09:00:00Z", 1 + call % 30,
                                       "11" + std::to_string(40000000 + call), "2000");
                record.seizure += seconds(call);
                store.add("Matriz", record);
            }
        });
    }

    test::TempFolder folder_;
    std::filesystem::path file_ = folder_ / "Chamadas.db";
};

TEST_F(DamagedStoreTest, ASoundStoreHasNoFindings)
{
    EXPECT_EQ(CallStore(file_, CallStore::OpenMode::ReadOnly).check(), std::vector<std::string>());
}

TEST_F(DamagedStoreTest, ADamagedPageIsFoundAndSearchesSaySo)
{
    test::damagePage(file_);
    const CallStore store(file_, CallStore::OpenMode::ReadOnly);
    EXPECT_FALSE(store.check().empty());
    try {
        store.search({});
        ADD_FAILURE() << "a search of a damaged store succeeded";
    } catch (const StoreError &error) {
        EXPECT_TRUE(error.damaged()) << error.what();
        EXPECT_EQ(error.reason(), "database disk image is malformed");
    }
}

TEST_F(DamagedStoreTest, OtherFailuresAreNotDamage)
{
    try {
        const CallStore opened(folder_ / "missing.db", CallStore::OpenMode::ReadOnly);
        ADD_FAILURE() << "a missing store opened";
    } catch (const StoreError &error) {
        EXPECT_FALSE(error.damaged());
    }
}

} // namespace
} // namespace calls
