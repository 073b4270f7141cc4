// SPDX-License-Identifier: Apache-2.0
// A number's calls deleted on the archive's order, and what the site
// keeps of them until the archive has its confirmation.
#include "storefixture.h"

#include "callstore/callstore.h"
#include "callstore/integrity.h"
#include "callstore/numberdeletion.h"

#include <gtest/gtest.h>

#include <tuple>

namespace calls {
namespace {

using test::at;

// Deleted calls as values that compare and print.
std::vector<std::tuple<std::int64_t, Time, std::string>> rows(const std::vector<DeletedCall> &calls)
{
    std::vector<std::tuple<std::int64_t, Time, std::string>> found;
    for (const DeletedCall &call : calls)
        found.emplace_back(call.id, call.start, call.recordingSha256);
    return found;
}

class NumberDeletionTest : public ::testing::Test
{
protected:
    // An answered call of the number on channel 1, recorded at `path`
    // unless it is empty: its id.
    std::int64_t recorded(std::string_view seizure, const std::string &dialled,
                          const std::string &path)
    {
        CallRecord call = test::answeredCall(seizure, 1, "1140041234", dialled);
        std::string sha256;
        if (!path.empty()) {
            test::writeFile(folder_ / path, "the call's sound " + path);
            call.recording = path;
            sha256 = sha256OfFile(folder_ / path);
        }
        return store_.add("Matriz", call, sha256).id;
    }
    std::vector<std::int64_t> ids() const
    {
        std::vector<std::int64_t> found;
        for (const StoredCall &call : store_.search({}))
            found.push_back(call.id);
        return found;
    }

    test::TempFolder folder_;
    CallStore store_{folder_ / "Chamadas.db", CallStore::OpenMode::CreateIfMissing};
    const Time to_ = at("2027-01-01T00:00:00Z");
};

// Each pass keeps what it deleted as the order's, in the transaction that
// deletes the calls: a recording that cannot be deleted now keeps its call
// for the next pass, and the order's list then holds both passes' calls.
TEST_F(NumberDeletionTest, EveryPassKeepsWhatItDeletedAsTheOrders)
{
    const std::int64_t plain = recorded("2026-12-14T08:00:00Z", "2000", "");
    const std::int64_t withRecording = recorded("2026-12-14T09:00:00Z", "2000", "09/a.wav");
    const std::string sha256 = sha256OfFile(folder_ / "09/a.wav");
    const std::int64_t linked = recorded("2026-12-14T10:00:00Z", "2000", "10/b.wav");
    const std::int64_t other = recorded("2026-12-14T11:00:00Z", "31", "11/c.wav");
    std::filesystem::remove(folder_ / "10/b.wav");
    std::filesystem::create_symlink(folder_ / "11/c.wav", folder_ / "10/b.wav");

    const NumberDeletion first =
        deleteCallsOfNumber(store_, folder_.path(), 4, "2000", std::nullopt, to_, {});
    ASSERT_EQ(first.failures.size(), 1u);
    EXPECT_EQ(first.failures[0].path, "10/b.wav");
    EXPECT_EQ(first.deleted.size(), 2u);
    EXPECT_EQ(ids(), (std::vector<std::int64_t>{other, linked}));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "09/a.wav"));
    EXPECT_TRUE(std::filesystem::exists(folder_ / "11/c.wav"));
    const std::vector<DeletedCall> firstPass = {
        {plain, at("2026-12-14T08:00:00Z"), ""},
        {withRecording, at("2026-12-14T09:00:00Z"), sha256},
    };
    EXPECT_EQ(rows(CallStore(store_.file()).callsDeletedBy(4)), rows(firstPass));
    EXPECT_FALSE(store_.deletionConfirmed(4));

    std::filesystem::remove(folder_ / "10/b.wav");
    const NumberDeletion second =
        deleteCallsOfNumber(store_, folder_.path(), 4, "2000", std::nullopt, to_, {});
    EXPECT_TRUE(second.failures.empty());
    ASSERT_EQ(second.deleted.size(), 1u);
    EXPECT_EQ(second.deleted[0].id, linked);
    EXPECT_EQ(ids(), (std::vector<std::int64_t>{other}));
    std::vector<DeletedCall> both = firstPass;
    both.push_back(second.deleted[0]);
    EXPECT_EQ(rows(store_.callsDeletedBy(4)), rows(both));
    EXPECT_TRUE(store_.callsDeletedBy(5).empty());

    store_.markDeletionConfirmed(4, at("2026-12-15T00:00:00Z"));
    EXPECT_EQ(store_.deletionConfirmed(4), at("2026-12-15T00:00:00Z"));
    EXPECT_EQ(rows(store_.callsDeletedBy(4)), rows(both));
}

// A hold's calls, and those seized outside the order's span, stay; an
// order that found nothing to delete is carried out all the same.
TEST_F(NumberDeletionTest, HeldCallsAndThoseOutsideTheSpanStay)
{
    const std::int64_t before = recorded("2026-12-01T08:00:00Z", "2000", "");
    const std::int64_t held = recorded("2026-12-14T09:00:00Z", "2000", "09/a.wav");
    const NumberDeletion done =
        deleteCallsOfNumber(store_, folder_.path(), 9, "2000", at("2026-12-10T00:00:00Z"), to_,
                            {{"2000", at("2026-12-14T00:00:00Z"), std::nullopt}});
    EXPECT_TRUE(done.deleted.empty());
    EXPECT_TRUE(done.failures.empty());
    EXPECT_EQ(ids(), (std::vector<std::int64_t>{held, before}));
    EXPECT_TRUE(std::filesystem::exists(folder_ / "09/a.wav"));
    EXPECT_TRUE(store_.callsDeletedBy(9).empty());
    store_.markDeletionConfirmed(9, at("2026-12-15T00:00:00Z"));
    EXPECT_EQ(store_.deletionConfirmed(9), at("2026-12-15T00:00:00Z"));
}

} // namespace
} // namespace calls
