// SPDX-License-Identifier: Apache-2.0
#include "controlfixture.h"

#include <atomic>

namespace ambaro::test {
namespace {

// A script step that raises one alarm event per second of model time.
const char *kTicking = R"({"traffic": {"callsPerMinute": 0}, "script": [
    {"event": "OnErrorDetected", "Card": 1, "ErrorCode": 1}, {"sleep": 1},
    {"event": "OnErrorDetected", "Card": 1, "ErrorCode": 2}, {"sleep": 1},
    {"event": "OnErrorDetected", "Card": 1, "ErrorCode": 3}]})";

using Events = ControlFixture;

TEST_F(Events, ADisconnectedSinkIsNeverCalledAgain)
{
    create(kTicking);
    // The script's first event is due at once and is taken here. The other two, due at 1 and 2
    // seconds, are left for the sink under test.
    takeEvents();
    std::atomic<int> calls = 0;
    control->advise([&](int, std::vector<Variant>) { ++calls; });
    control->advise({});
    // Three seconds cover both remaining events, so a sink still connected would have been called
    // twice.
    advance(3);
    EXPECT_EQ(calls, 0);
}

TEST_F(Events, TheSinkCanReplaceItselfFromInsideAnEvent)
{
    create(kTicking);
    takeEvents();
    std::atomic<int> first = 0, second = 0;
    // The sink is replaced while it is still running. The event at 1 second goes to the first sink
    // and the one at 2 seconds to the second.
    control->advise([&](int, std::vector<Variant>) {
        ++first;
        control->advise([&](int, std::vector<Variant>) { ++second; });
    });
    advance(1);
    advance(1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(Events, TheSinkMayCallTheControl)
{
    create(kTicking);
    // A start value of -1 tells a sink that was never called from one that read 0, the driver not
    // being enabled.
    std::atomic<int> driver = -1;
    control->advise([&](int, std::vector<Variant>) {
        driver = std::get<std::int16_t>(control->getProperty(dispid::DriverEnabled));
    });
    advance(3);
    EXPECT_EQ(driver, 0);
}

TEST_F(Events, ASinkThatThrowsDoesNotStopDelivery)
{
    create(kTicking);
    takeEvents();
    std::atomic<int> calls = 0;
    control->advise([&](int, std::vector<Variant>) {
        ++calls;
        throw std::runtime_error("handler failed");
    });
    advance(3);
    EXPECT_EQ(calls, 2);
}

} // namespace
} // namespace ambaro::test
