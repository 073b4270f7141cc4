#include "runtime/backgroundjob.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace ambaro::test {
namespace {

TEST(BackgroundJob, RunsEachJobOnItsThreadInOrderAndWaitSeesItDone)
{
    std::vector<int> done;
    std::vector<std::thread::id> threads;
    {
        BackgroundJob job;
        for (int i = 1; i <= 3; ++i) {
            // post() waits for the previous job, so done is never written by two.
            job.post([&, i] {
                threads.push_back(std::this_thread::get_id());
                done.push_back(i);
            });
        }
        job.wait();
        EXPECT_EQ(done, (std::vector<int>{1, 2, 3}));
        ASSERT_EQ(threads.size(), 3u);
        EXPECT_NE(threads[0], std::this_thread::get_id());
        EXPECT_EQ(threads[1], threads[0]);
        EXPECT_EQ(threads[2], threads[0]);
    }
}

TEST(BackgroundJob, GoingAwayFinishesTheJobInHand)
{
    std::atomic<bool> started = false;
    std::atomic<bool> finished = false;
    {
        BackgroundJob job;
        job.post([&] {
            started = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            finished = true;
        });
        while (!started)
            std::this_thread::yield();
    }
    EXPECT_TRUE(finished);
}

} // namespace
} // namespace ambaro::test
