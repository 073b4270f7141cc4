// SPDX-License-Identifier: Apache-2.0
#include "archive/loginthrottle.h"

#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

using archive::LoginThrottle;
using std::chrono::seconds;

class LoginThrottleTest : public ::testing::Test
{
protected:
    LoginThrottle throttle(LoginThrottle::CountedBy countedBy = LoginThrottle::CountedBy::Address)
    {
        return LoginThrottle(database_.archive(), countedBy, 5, seconds(60));
    }
    TestDatabase database_;
    // Any instant: the throttle counts from the times it is given.
    const LoginThrottle::Clock::time_point start_ =
        LoginThrottle::Clock::time_point() + seconds(1'798'000'000);
};

TEST_F(LoginThrottleTest, TheSixthFailureWithinAMinuteIsRefusedUntilTheFirstIsAMinuteOld)
{
    LoginThrottle byAddress = throttle();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(byAddress.attempt("192.0.2.1", start_ + seconds(i))) << i;
    EXPECT_FALSE(byAddress.attempt("192.0.2.1", start_ + seconds(10)));
    EXPECT_FALSE(byAddress.attempt("192.0.2.1", start_ + seconds(59)));
    EXPECT_TRUE(byAddress.attempt("192.0.2.1", start_ + seconds(60)));
}

// Attempts under way count as failed: five at once leave no room for a
// sixth, and each that succeeds gives its place back.
TEST_F(LoginThrottleTest, AttemptsUnderWayCountUntilTheySucceed)
{
    LoginThrottle byAddress = throttle();
    std::optional<std::int64_t> first;
    for (int i = 0; i < 5; ++i) {
        const auto attempt = byAddress.attempt("192.0.2.1", start_);
        ASSERT_TRUE(attempt);
        first = first.value_or(*attempt);
    }
    EXPECT_FALSE(byAddress.attempt("192.0.2.1", start_));
    byAddress.succeeded(*first);
    EXPECT_TRUE(byAddress.attempt("192.0.2.1", start_ + seconds(1)));
    EXPECT_FALSE(byAddress.attempt("192.0.2.1", start_ + seconds(1)));
}

TEST_F(LoginThrottleTest, AnotherAddressIsNotRefused)
{
    LoginThrottle byAddress = throttle();
    for (int i = 0; i < 5; ++i)
        byAddress.attempt("192.0.2.1", start_);
    EXPECT_FALSE(byAddress.attempt("192.0.2.1", start_));
    EXPECT_TRUE(byAddress.attempt("192.0.2.2", start_));
}

TEST_F(LoginThrottleTest, FailuresSpreadOverMoreThanAMinuteAreNotRefused)
{
    LoginThrottle byAddress = throttle();
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(byAddress.attempt("192.0.2.1", start_ + seconds(13 * i))) << i;
}

// Two servers over one database count the same failures; an address and a
// name that read alike are counted apart.
TEST_F(LoginThrottleTest, EveryServerOverTheDatabaseCountsTheSameFailures)
{
    LoginThrottle one = throttle();
    LoginThrottle other = throttle();
    LoginThrottle byName = throttle(LoginThrottle::CountedBy::Name);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE((i % 2 == 0 ? one : other).attempt("192.0.2.1", start_)) << i;
    EXPECT_FALSE(one.attempt("192.0.2.1", start_ + seconds(1)));
    EXPECT_FALSE(other.attempt("192.0.2.1", start_ + seconds(1)));
    EXPECT_TRUE(byName.attempt("192.0.2.1", start_ + seconds(1)));
}

} // namespace
