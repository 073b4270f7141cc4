// SPDX-License-Identifier: Apache-2.0
#include "format/clock.h"

#include <gtest/gtest.h>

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
