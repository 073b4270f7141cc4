// SPDX-License-Identifier: Apache-2.0
#include "everycolumn.h"
#include "storefixture.h"

#include "columnsql.h"
#include "sqlite.h"

#include "callstore/callstore.h"
#include "callstore/columns.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace calls {
namespace {

using test::callOfEveryColumn;

std::map<std::string, std::string> storeColumnsOfTheTable()
{
    std::map<std::string, std::string> columns;
    for (const Column &column : kColumns)
        if (inStore(column))
            columns.emplace(column.name, column.sqliteType);
    return columns;
}

class StoreColumns : public ::testing::Test
{
protected:
    test::TempFolder folder_;
    std::filesystem::path file_ = folder_ / "Chamadas.db";
    CallStore store_{file_, CallStore::OpenMode::CreateIfMissing};
};

// The table describes the store the upgrades make: no column more or less,
// each of its declared type.
TEST_F(StoreColumns, AreTheColumnsOfTheCurrentSchema)
{
    sql::Database db(file_, sql::Database::Open::ReadOnly);
    auto statement = db.prepare("SELECT name, type FROM pragma_table_info('calls')");
    std::map<std::string, std::string> schema;
    while (statement.step())
        schema.emplace(statement.text(0), statement.text(1));
    EXPECT_EQ(schema, storeColumnsOfTheTable());
}

TEST_F(StoreColumns, EveryColumnOfACallReadsBackAsItWasKept)
{
    const StoredCall kept = callOfEveryColumn();
    ASSERT_EQ(test::columnsAlike(kept, StoredCall()), std::vector<std::string>());
    // Made as the recording it replaced, then re-encoded in place.
    const auto added = store_.add(kept.site, kept.call, kept.recordingReplacedSha256);
    ASSERT_EQ(added.id, kept.id);
    ASSERT_TRUE(store_.replaceRecording(
        {added.id, kept.call.recording, kept.recordingReplacedSha256},
        {added.id, kept.call.recording, kept.recordingSha256}, *kept.recordingReplaced));
    store_.markRecordingRemoved(added.id, *kept.recordingRemoved);

    const auto read = store_.call(added.id);
    ASSERT_TRUE(read);
    EXPECT_EQ(test::columnsChanged(kept, *read), std::vector<std::string>());
    const auto unsent = store_.unsentCalls(1);
    ASSERT_EQ(unsent.size(), 1u);
    EXPECT_EQ(test::columnsChanged(kept, unsent[0]), std::vector<std::string>());
}

// Each statement over a call's columns names each column it must: the insert
// every call's column of the store, the reads those read back, the sent mark
// those a site changes after sending.
TEST_F(StoreColumns, TheStatementsNameTheirColumns)
{
    for (const Column &column : kColumns) {
        const std::string quoted = quotedName(column);
        const bool kept = isCallColumn(column) && inStore(column);
        EXPECT_EQ(detail::insertCallSql().find(quoted) != std::string::npos, kept) << quoted;
        EXPECT_EQ(detail::callColumnsSql().find(quoted) != std::string::npos,
                  kept && readBack(column))
            << quoted;
        EXPECT_EQ(detail::markSentSql().find(quoted) != std::string::npos,
                  kept && column.changesAfterSending)
            << quoted;
    }
}

TEST(Columns, AreNamedOnceAndFoundByName)
{
    for (const Column &column : kColumns)
        EXPECT_EQ(&columnNamed(column.name), &column) << column.name;
    EXPECT_THROW(columnNamed("notes"), std::logic_error);
}

} // namespace
} // namespace calls
