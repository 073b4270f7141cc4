// SPDX-License-Identifier: Apache-2.0
#include "archive/loginthrottle.h"

#include <gtest/gtest.h>

namespace {

using archive::LoginThrottle;
using std::chrono::seconds;

TEST(LoginThrottle, TheSixthFailureWithinAMinuteIsRefusedUntilTheFirstIsAMinuteOld)
{
    LoginThrottle throttle(5, seconds(60));
    const auto start = LoginThrottle::Clock::time_point();
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(throttle.refused("192.0.2.1", start + seconds(i))) << i;
        throttle.failed("192.0.2.1", start + seconds(i));
    }
    EXPECT_TRUE(throttle.refused("192.0.2.1", start + seconds(10)));
    EXPECT_TRUE(throttle.refused("192.0.2.1", start + seconds(59)));
    EXPECT_FALSE(throttle.refused("192.0.2.1", start + seconds(60)));
}

TEST(LoginThrottle, AnotherAddressIsNotRefused)
{
    LoginThrottle throttle(5, seconds(60));
    const auto start = LoginThrottle::Clock::time_point();
    for (int i = 0; i < 5; ++i)
        throttle.failed("192.0.2.1", start);
    EXPECT_TRUE(throttle.refused("192.0.2.1", start));
    EXPECT_FALSE(throttle.refused("192.0.2.2", start));
}

TEST(LoginThrottle, FailuresSpreadOverMoreThanAMinuteAreNotRefused)
{
    LoginThrottle throttle(5, seconds(60));
    const auto start = LoginThrottle::Clock::time_point();
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(throttle.refused("192.0.2.1", start + seconds(13 * i))) << i;
        throttle.failed("192.0.2.1", start + seconds(13 * i));
    }
}

} // namespace
