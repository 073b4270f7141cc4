// SPDX-License-Identifier: Apache-2.0
#include "deferredconsumer.h"
#include "runtime/eventqueue.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace ambaro::test {
namespace {

TEST(EventQueueTest, AnEventIsInTheBacklogUntilItsConsumerHasHandledIt)
{
    EventQueue queue;
    DeferredConsumer consumer(queue);
    queue.push(1, {});
    queue.push(2, {});
    queue.push(3, {});
    // The three events have now reached the consumer, but none has been reported as handled, so
    // all of them still count.
    consumer.waitFor(3);
    EXPECT_EQ(queue.backlog(), 3u);

    // The argument is the event's position in order of delivery, from 0, not the id it was pushed
    // with.
    consumer.handle(0);
    EXPECT_EQ(queue.backlog(), 2u);
    // Handled out of order (a window's nested event loop): the oldest
    // still counts until it is handled too.
    consumer.handle(2);
    EXPECT_EQ(queue.backlog(), 2u);
    // Handling the middle event releases the one after it as well, which was handled earlier, so
    // the count goes from 2 straight to 0.
    consumer.handle(1);
    EXPECT_EQ(queue.backlog(), 0u);
    queue.flush();
}

TEST(EventQueueTest, ASinkThatReturnsHasHandledItsEvent)
{
    EventQueue queue;
    std::size_t delivered = 0;
    queue.advise([&](int, std::vector<Variant>) { ++delivered; });
    queue.push(1, {});
    queue.push(2, {});
    // The counter is a plain integer, so it is read only after the flush, when both deliveries are
    // over.
    queue.flush();
    EXPECT_EQ(delivered, 2u);
    EXPECT_EQ(queue.backlog(), 0u);
}

TEST(EventQueueTest, NothingIsWaitedForBeforeASinkIsAdvised)
{
    EventQueue queue;
    // With no sink there is nobody to handle the event, so neither the backlog nor the board's
    // position may hold on to it.
    queue.push(1, {}, CapturePoint{0, 100});
    EXPECT_EQ(queue.backlog(), 0u);
    EXPECT_EQ(queue.consumerAt(0), std::nullopt);
}

TEST(EventQueueTest, TheConsumerIsAtEachBoardsOldestEventNotYetHandled)
{
    EventQueue queue;
    DeferredConsumer consumer(queue);
    queue.push(1, {}, CapturePoint{0, 100});
    queue.push(2, {}, CapturePoint{1, 5000});
    // An event without a capture point belongs to no board: it counts for the backlog but moves no
    // board's position.
    queue.push(3, {});
    queue.push(4, {}, CapturePoint{0, 300});
    consumer.waitFor(4);
    EXPECT_EQ(queue.consumerAt(0), 100);
    EXPECT_EQ(queue.consumerAt(1), 5000);
    EXPECT_EQ(queue.consumerAt(2), std::nullopt);

    consumer.handle(0);
    // Board 0 goes from 100 to 300, its next unhandled event, although the events pushed between
    // them are still waiting. Each board is followed separately.
    EXPECT_EQ(queue.consumerAt(0), 300);
    EXPECT_EQ(queue.consumerAt(1), 5000);
    consumer.handle(3);
    EXPECT_EQ(queue.consumerAt(0), std::nullopt) << "board 0 is all heard";
    consumer.handle(1);
    EXPECT_EQ(queue.consumerAt(1), std::nullopt);
}

TEST(EventQueueTest, AReplacedDeferredSinkLeavesNothingInTheBacklog)
{
    EventQueue queue;
    DeferredConsumer consumer(queue);
    queue.push(1, {});
    consumer.waitFor(1);
    EXPECT_EQ(queue.backlog(), 1u);
    queue.advise([](int, std::vector<Variant>) {});
    EXPECT_EQ(queue.backlog(), 0u);
    // Said late, by a consumer the queue has let go of: nothing happens.
    consumer.handle(0);
    EXPECT_EQ(queue.backlog(), 0u);
}

TEST(EventQueueTest, ADeliveryIsToldOfAsItHappens)
{
    EventQueue queue;
    std::mutex mutex;
    std::size_t told = 0;
    // Set before the first push, so that no delivery can go untold. The mutex lets the callback
    // run on whichever thread reports the delivery.
    queue.onDelivered([&] {
        std::lock_guard lock(mutex);
        ++told;
    });
    DeferredConsumer consumer(queue);
    queue.push(1, {});
    queue.push(2, {});
    consumer.waitFor(2);
    consumer.handle(0);
    consumer.handle(1);
    std::lock_guard lock(mutex);
    EXPECT_EQ(told, 2u);
}

} // namespace
} // namespace ambaro::test
