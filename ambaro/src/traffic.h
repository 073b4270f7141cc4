#pragma once

#include "boards.h"
#include "calls.h"
#include "config.h"
#include "random.h"
#include "timeline.h"

namespace ambaro {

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
