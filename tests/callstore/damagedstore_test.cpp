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
    DamagedStoreTest() { test::addAnsweredCalls(file_, 2000); }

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
