// SPDX-License-Identifier: Apache-2.0
#include "manualclock.h"
#include "runtime/engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace ambaro::test {
namespace {

// An engine whose timeline holds an action every microsecond of model time,
// up to a given number of them, so that a step of the clock leaves it far
// behind.
class EngineBehind : public ::testing::Test
{
public:
    void SetUp() override
    {
        const auto lock = engine_.lock();
        schedule(0);
    }

    void schedule(double at)
    {
        engine_.timeline().schedule(at, [this, at] {
            if (runs_ == 0 && holdFirst_) {
                started_ = true;
                while (!aboutToLock_)
                    std::this_thread::yield();
            }
            if (++runs_ < kActions)
                schedule(at + 1e-6);
        });
    }

    static constexpr std::size_t kActions = 20'000'000;
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    Engine engine_{clock_, 1.0};
    std::atomic<std::size_t> runs_ = 0;
    // The first action waits, once started_, until the test is about to
    // take the lock.
    std::atomic<bool> holdFirst_ = false;
    std::atomic<bool> started_ = false;
    std::atomic<bool> aboutToLock_ = false;
};

TEST_F(EngineBehind, AnOperationCatchesUpOneSliceAtMost)
{
    clock_->advance(10);
    const auto lock = engine_.lock();
    EXPECT_FALSE(engine_.catchUp());
    EXPECT_EQ(runs_, Engine::kSliceActions);
    EXPECT_FALSE(engine_.catchUp());
    EXPECT_EQ(runs_, 2 * Engine::kSliceActions);
}

TEST_F(EngineBehind, AnOperationThatFindsItCaughtUpSaysSo)
{
    clock_->advance(1e-4); // 101 actions due
    const auto lock = engine_.lock();
    EXPECT_TRUE(engine_.catchUp());
    EXPECT_EQ(runs_, 101u);
}

TEST_F(EngineBehind, ItsThreadLetsAWaitingOperationInBetweenSlices)
{
    clock_->advance(100);
    holdFirst_ = true;
    engine_.start();
    while (!started_)
        std::this_thread::yield();
    // Before slices, the test had the lock only once everything was run.
    aboutToLock_ = true;
    std::size_t seen = 0;
    {
        const auto lock = engine_.lock();
        seen = runs_;
    }
    // Usually within a slice or two; never after all of them.
    EXPECT_LT(seen, kActions);
    engine_.stop();
}

// An engine whose timeline holds an action every model second, and whose
// consumers the test says are behind or not.
class EngineHeld : public ::testing::Test
{
public:
    void SetUp() override
    {
        {
            const auto lock = engine_.lock();
            engine_.holdWhile([this] { return behind_ || runs_ >= behindFrom_; });
            for (int second = 1; second <= 100; ++second)
                engine_.timeline().schedule(second, [this] { ++runs_; });
        }
        engine_.start();
    }
    void TearDown() override { engine_.stop(); }

    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    Engine engine_{clock_, 1.0};
    std::atomic<bool> behind_ = false;
    // The consumers fall behind once this many actions have run.
    std::atomic<int> behindFrom_ = 1000;
    std::atomic<int> runs_ = 0;
};

TEST_F(EngineHeld, RunsNothingWhileItsConsumersAreBehind)
{
    clock_->advance(2);
    EXPECT_TRUE(engine_.settle());
    EXPECT_EQ(runs_, 2);

    behind_ = true;
    clock_->advance(5);
    EXPECT_FALSE(engine_.settle()) << "held";
    EXPECT_EQ(runs_, 2);
    {
        const auto lock = engine_.lock();
        EXPECT_TRUE(engine_.catchUp()) << "an operation runs nothing either";
    }
    EXPECT_EQ(runs_, 2);
}

// However far behind the clock, the model runs no action once its
// consumers are behind.
TEST_F(EngineHeld, HoldsAtTheActionThatPutItsConsumersBehind)
{
    behindFrom_ = 3;
    clock_->advance(50);
    EXPECT_FALSE(engine_.settle());
    EXPECT_EQ(runs_, 3);
}

TEST_F(EngineHeld, CatchesUpOnceItsConsumersHave)
{
    behind_ = true;
    clock_->advance(10);
    EXPECT_FALSE(engine_.settle());
    EXPECT_EQ(runs_, 0);
    behind_ = false;
    EXPECT_TRUE(engine_.settle());
    EXPECT_EQ(runs_, 10);
}

} // namespace
} // namespace ambaro::test
