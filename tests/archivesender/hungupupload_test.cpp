// SPDX-License-Identifier: Apache-2.0
// An archive that answers a recording's upload before reading it and hangs
// up, as the archive does on a database error: the sender's next write
// meets a closed connection. The process that hosts the sender lives on,
// the outage is told once, and the recording goes once the archive takes
// it.
#include "fakearchive.h"
#include "senderreports.h"

#include <gtest/gtest.h>

namespace archivesender {
namespace {

// Far more than the connection's buffers hold: the upload is being written
// when the archive hangs up.
constexpr std::size_t kRecordingBytes = 16 * 1024 * 1024;

TEST(HungUpUpload, IsAnOutageAndTheRecordingGoesLater)
{
    FakeArchive archive;
    archive.hangUpOnUploads(1);
    calls::test::TempFolder folder;
    const auto store = folder / "Chamadas.db";
    const std::int64_t id = calls::test::addRecordedCall(
        store, folder.path(), "2026-12-14T09:31:05Z", "rec/call.wav", kRecordingBytes, true);

    test::SenderReports sending(store, folder.path(), archive.url());
    sending.start();
    ASSERT_TRUE(sending.reported(2));
    sending.stop();
    EXPECT_EQ(sending.lines(), (std::vector<std::string>{"stopped", "resumed"}));
    EXPECT_EQ(archive.hungUp(), 1);
    ASSERT_TRUE(archive.recordings().contains(id));
    EXPECT_EQ(archive.recordings().at(id), kRecordingBytes);
    EXPECT_EQ(calls::CallStore(store).unsentRecordingCount(), 0);
}

} // namespace
} // namespace archivesender
