// SPDX-License-Identifier: Apache-2.0
// Recordings whose files cannot be read for a moment (their folder moved
// away, a disk remounted): none is refused for good, each is told once and
// goes to the archive once it can be read again.
#include "fakearchive.h"
#include "senderreports.h"

#include <gtest/gtest.h>

#include <thread>

namespace archivesender {
namespace {

TEST(UnreadableRecordings, AreTriedAgainUntilTheyGo)
{
    FakeArchive archive;
    calls::test::TempFolder folder;
    const auto store = folder / "Chamadas.db";
    std::vector<std::int64_t> ids;
    for (const char *seizure : {"2026-12-14T09:31:05Z", "2026-12-14T09:32:05Z"})
        ids.push_back(calls::test::addRecordedCall(
            store, folder.path(), seizure, std::string("rec/") + seizure + ".wav", 1000, true));
    std::filesystem::rename(folder / "rec", folder / "moved");

    test::SenderReports sending(store, folder.path(), archive.url());
    sending.start();
    ASSERT_TRUE(sending.reported(2));
    // Tried again meanwhile, and told no more.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(archive.recordings().empty());
    std::filesystem::rename(folder / "moved", folder / "rec");
    EXPECT_TRUE(calls::test::waitUntil([&] { return archive.recordings().size() == 2; }));
    sending.stop();

    const auto lines = sending.lines();
    ASSERT_EQ(lines.size(), 2u);
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].find("the recording rec/"), 0u) << lines[i];
    EXPECT_NE(lines[0].find(" of call " + std::to_string(ids[0]) +
                            " cannot be read now (rec/2026-12-14T09:31:05Z.wav: no such file); "
                            "it goes to the archive once it can be read"),
              std::string::npos)
        << lines[0];
    calls::CallStore kept(store);
    EXPECT_EQ(kept.unsentRecordingCount(), 0);
    for (const std::int64_t id : ids)
        EXPECT_TRUE(archive.recordings().contains(id)) << id;
}

// Drained while a recording cannot be read, the sender says something
// stays rather than waiting for it.
TEST(UnreadableRecordings, StayUnsentWhenTheSenderIsDrained)
{
    FakeArchive archive;
    calls::test::TempFolder folder;
    const auto store = folder / "Chamadas.db";
    calls::test::addRecordedCall(store, folder.path(), "2026-12-14T09:31:05Z", "rec/a.wav", 1000,
                                 true);
    std::filesystem::remove(folder / "rec" / "a.wav");
    test::SenderReports sending(store, folder.path(), archive.url());
    sending.start();
    EXPECT_FALSE(sending.sender().drain(std::chrono::seconds(20)));
    sending.stop();
    EXPECT_EQ(calls::CallStore(store).unsentRecordingCount(), 1);
}

} // namespace
} // namespace archivesender
