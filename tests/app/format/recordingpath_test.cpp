#include "format/clock.h"
#include "format/recordingpath.h"

#include <gtest/gtest.h>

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
} // namespace

TEST(RecordingPath, HourFolderAndFileName)
{
    const std::tm time = at(2025, 3, 2, 9, 5, 3);
    EXPECT_EQ(hourFolder("/opt/logger", time), "/opt/logger/09");
    EXPECT_EQ(recordingPath("/opt/logger", 7, time),
              "/opt/logger/09/GLogger07-20250302_090503.wav");
    EXPECT_EQ(recordingPath("/opt/logger/", 123, at(2024, 1, 31, 14, 23, 5)),
              "/opt/logger/14/GLogger123-20240131_142305.wav")
        << "the folder's trailing separator is not doubled";
    EXPECT_EQ(recordingPath("/x", -4, at(999, 12, 31, 0, 0, 0)),
              "/x/00/GLogger-04-09991231_000000.wav");
}

TEST(RecordingPath, CopiesOfATakenNameAreNumberedBeforeTheExtension)
{
    const std::tm time = at(2025, 3, 2, 9, 5, 3);
    EXPECT_EQ(recordingPath("/opt/logger", 7, time, 1),
              "/opt/logger/09/GLogger07-20250302_090503.wav");
    EXPECT_EQ(recordingPath("/opt/logger", 7, time, 2),
              "/opt/logger/09/GLogger07-20250302_090503-2.wav");
    EXPECT_EQ(recordingPath("/opt/logger/", 361, time, 12),
              "/opt/logger/09/GLogger361-20250302_090503-12.wav");
}

TEST(DateTime, DaysSinceTheEndOf1899)
{
    using namespace std::chrono;
    // The tests run in UTC, so local time is UTC here.
    const auto at = [](sys_days date, seconds time) { return TimePoint(date + time); };
    EXPECT_DOUBLE_EQ(dateTimeOf(at(1899y / December / 30, 0s)), 0.0);
    EXPECT_DOUBLE_EQ(dateTimeOf(at(1900y / January / 1, 12h)), 2.5);
    EXPECT_DOUBLE_EQ(dateTimeOf(at(2024y / January / 31, 6h)), 45322.25);
    EXPECT_DOUBLE_EQ(dateTimeOf(at(2024y / January / 31, 6h) + milliseconds(864)), 45322.25001);
}
