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
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(throttle.attempt("192.0.2.1", start + seconds(i))) << i;
    EXPECT_FALSE(throttle.attempt("192.0.2.1", start + seconds(10)));
    EXPECT_FALSE(throttle.attempt("192.0.2.1", start + seconds(59)));
    EXPECT_TRUE(throttle.attempt("192.0.2.1", start + seconds(60)));
}

// Attempts under way count as failed: five at once leave no room for a
// sixth, and each that succeeds gives its place back.
TEST(LoginThrottle, AttemptsUnderWayCountUntilTheySucceed)
{
    LoginThrottle throttle(5, seconds(60));
    const auto start = LoginThrottle::Clock::time_point();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(throttle.attempt("192.0.2.1", start));
    EXPECT_FALSE(throttle.attempt("192.0.2.1", start));
    throttle.succeeded("192.0.2.1", start);
    EXPECT_TRUE(throttle.attempt("192.0.2.1", start + seconds(1)));
    EXPECT_FALSE(throttle.attempt("192.0.2.1", start + seconds(1)));
}

TEST(LoginThrottle, AnotherAddressIsNotRefused)
{
    LoginThrottle throttle(5, seconds(60));
    const auto start = LoginThrottle::Clock::time_point();
    for (int i = 0; i < 5; ++i)
        throttle.attempt("192.0.2.1", start);
    EXPECT_FALSE(throttle.attempt("192.0.2.1", start));
    EXPECT_TRUE(throttle.attempt("192.0.2.2", start));
}

TEST(LoginThrottle, FailuresSpreadOverMoreThanAMinuteAreNotRefused)
{
    LoginThrottle throttle(5, seconds(60));
    const auto start = LoginThrottle::Clock::time_point();
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(throttle.attempt("192.0.2.1", start + seconds(13 * i))) << i;
}

} // namespace
