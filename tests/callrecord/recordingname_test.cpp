// SPDX-License-Identifier: Apache-2.0
#include "callrecord/recordingname.h"

#include <gtest/gtest.h>

#include <set>

namespace calls {
namespace {

std::tm at(int year, int month, int day, int hour, int minute, int second)
{
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return time;
}

std::filesystem::path portPath(const std::filesystem::path &root, std::int32_t port,
                               const std::tm &time, int copy = 1)
{
    return recordingPath(root, portRecordingName(port, time), copy);
}

TEST(RecordingName, PortNameInTheHourFolder)
{
    const std::tm time = at(2025, 3, 2, 9, 5, 3);
    EXPECT_EQ(recordingFolder("/opt/logger", portRecordingName(7, time)), "/opt/logger/09");
    EXPECT_EQ(portPath("/opt/logger", 7, time), "/opt/logger/09/GLogger07-20250302_090503.wav");
    EXPECT_EQ(portPath("/opt/logger/", 123, at(2024, 1, 31, 14, 23, 5)),
              "/opt/logger/14/GLogger123-20240131_142305.wav")
        << "the folder's trailing separator is not doubled";
    EXPECT_EQ(portPath("/x", -4, at(999, 12, 31, 0, 0, 0)), "/x/00/GLogger-04-09991231_000000.wav");
}

TEST(RecordingName, CopiesOfATakenNameAreNumberedBeforeTheExtension)
{
    const std::tm time = at(2025, 3, 2, 9, 5, 3);
    EXPECT_EQ(portPath("/opt/logger", 7, time, 1), "/opt/logger/09/GLogger07-20250302_090503.wav");
    EXPECT_EQ(portPath("/opt/logger", 7, time, 2),
              "/opt/logger/09/GLogger07-20250302_090503-2.wav");
    EXPECT_EQ(portPath("/opt/logger/", 361, time, 12),
              "/opt/logger/09/GLogger361-20250302_090503-12.wav");
}

TEST(RecordingName, ChannelNameFromTheSeizureInUtc)
{
    CallRecord call;
    call.seizure = 1'797'240'665'120'000; // 2026-12-14T09:31:05.120Z
    call.channel = 7;
    EXPECT_EQ(recordingPath("/rec", channelRecordingName(call)),
              "/rec/20261214T093105.120Z-ch07-incoming.wav");
    call.direction = Direction::Outgoing;
    call.channel = 30;
    EXPECT_EQ(recordingPath("rec/", channelRecordingName(call), 3),
              "rec/20261214T093105.120Z-ch30-outgoing-3.wav");
}

TEST(RecordingName, FreePathSkipsEveryTakenCopy)
{
    const RecordingName name{"09", "GLogger07-20250302_090503"};
    const std::set<std::filesystem::path> taken = {recordingPath("/r", name),
                                                   recordingPath("/r", name, 2)};
    EXPECT_EQ(freeRecordingPath("/r", name, [&](const auto &path) { return taken.contains(path); }),
              "/r/09/GLogger07-20250302_090503-3.wav");
    EXPECT_EQ(freeRecordingPath("/r", name, [](const auto &) { return false; }),
              "/r/09/GLogger07-20250302_090503.wav");
}

// Each copy ends in the extension of the format it is written in.
TEST(RecordingName, EndsInItsFormatsExtension)
{
    const audiofile::Format other{"other", ".other", "audio/other", {}, nullptr};
    const RecordingName name{"09", "GLogger07-20250302_090503"};
    EXPECT_EQ(recordingPath("/r", name, 2, other), "/r/09/GLogger07-20250302_090503-2.other");
    const std::filesystem::path first = recordingPath("/r", name, 1, other);
    EXPECT_EQ(freeRecordingPath(
                  "/r", name, [&](const auto &path) { return path == first; }, other),
              "/r/09/GLogger07-20250302_090503-2.other");
    EXPECT_EQ(recordingPath("/r", name), recordingPath("/r", name, 1, audiofile::defaultFormat()));
}

} // namespace
} // namespace calls
