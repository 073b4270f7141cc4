// SPDX-License-Identifier: Apache-2.0
// A call the archive cannot take refuses the whole batch it came in, and
// the archive's answer names it: that call is marked refused and told,
// and the others go on; it is never offered again.
#include "fakearchive.h"
#include "senderreports.h"

#include <gtest/gtest.h>

namespace archivesender {
namespace {

TEST(RefusedCall, IsMarkedAndTheOthersGoOn)
{
    FakeArchive archive;
    calls::test::TempFolder folder;
    const auto store = folder / "Chamadas.db";
    std::vector<std::int64_t> ids;
    {
        calls::CallStore calls(store, calls::CallStore::OpenMode::CreateIfMissing);
        for (const char *seizure :
             {"2026-12-14T09:31:05Z", "2026-12-14T09:32:05Z", "2026-12-14T09:33:05Z"})
            ids.push_back(
                calls.add("Matriz", calls::test::answeredCall(seizure, 1, "1140041234", "2000"))
                    .id);
    }
    archive.refuseCall(ids[1], "channel: must be an integer from 1 to 30");

    test::SenderReports sending(store, folder.path(), archive.url());
    sending.start();
    EXPECT_TRUE(sending.sender().drain(std::chrono::seconds(20)));
    sending.stop();

    EXPECT_EQ(archive.calls(), (std::set<std::int64_t>{ids[0], ids[2]}));
    EXPECT_EQ(archive.refusedBatches(), 1);
    EXPECT_EQ(sending.lines(),
              (std::vector<std::string>{"the call " + std::to_string(ids[1]) +
                                        " is not sent to the archive: the archive refused it: "
                                        "channel: must be an integer from 1 to 30"}));
    calls::CallStore kept(store);
    EXPECT_EQ(kept.unsentCount(), 0);
    EXPECT_TRUE(kept.unsentCalls(10).empty());
}

// A refusal that names no call of the batch (another fault of the request)
// stops sending as any failure does, and every call waits.
TEST(RefusedCall, ARefusalNamingNoCallIsTheArchivesFailure)
{
    FakeArchive archive;
    calls::test::TempFolder folder;
    const auto store = folder / "Chamadas.db";
    calls::CallStore(store, calls::CallStore::OpenMode::CreateIfMissing)
        .add("Matriz", calls::test::answeredCall("2026-12-14T09:31:05Z", 1, "1", "2"));
    archive.refuseBatches("more than 1000 calls in one batch");
    test::SenderReports sending(store, folder.path(), archive.url());
    sending.start();
    ASSERT_TRUE(sending.reported(1));
    sending.stop();
    EXPECT_EQ(sending.lines(), (std::vector<std::string>{"stopped"}));
    EXPECT_EQ(calls::CallStore(store).unsentCount(), 1);
}

} // namespace
} // namespace archivesender
