// SPDX-License-Identifier: Apache-2.0
#include "archivesender/retrypause.h"

#include <gtest/gtest.h>

namespace archivesender {
namespace {

using std::chrono::milliseconds;

// With a first pause of 1000 ms and a longest of 5000 ms, the fourth failure would double 4000 to
// 8000 and is held at 5000; a success brings the next pause back to 1000.
TEST(RetryPause, DoublesUpToTheLongestAndStartsAgainAfterASuccess)
{
    RetryPause pause(milliseconds(1000), milliseconds(5000));
    EXPECT_EQ(pause.afterFailure(), milliseconds(1000));
    EXPECT_EQ(pause.afterFailure(), milliseconds(2000));
    EXPECT_EQ(pause.afterFailure(), milliseconds(4000));
    EXPECT_EQ(pause.afterFailure(), milliseconds(5000));
    EXPECT_EQ(pause.afterFailure(), milliseconds(5000));
    pause.afterSuccess();
    EXPECT_EQ(pause.afterFailure(), milliseconds(1000));
}

} // namespace
} // namespace archivesender
