// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "model/boards.h"
#include "model/calls.h"
#include "runtime/random.h"
#include "runtime/timeline.h"

#include <cstdint>

namespace ambaro {

// The generated traffic, over all boards; the alarms and errors too.
struct TrafficSettings
{
    double callsPerMinute = 6;
    double meanHoldSeconds = 40;
    double incomingShare = 0.6;
    double answeredShare = 0.8;
    double alarmsPerHour = 2;
    double errorsPerHour = 1;
    std::uint64_t seed = 1;
};

// Generates the trunks' calls: arrivals at random over all boards, each a
// random call type on a free channel of a board that has signal.
class Traffic
{
public:
    Traffic(const TrafficSettings &settings, Boards &boards, Calls &calls, Timeline &timeline);

    void start();

private:
    void scheduleNext();
    void arrive();
    CallSpec randomCall();

    TrafficSettings settings_;
    Boards &boards_;
    Calls &calls_;
    Timeline &timeline_;
    Random random_;
};

} // namespace ambaro
