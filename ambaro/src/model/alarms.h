// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/decoder/events.h"
#include "model/boards.h"
#include "model/calls.h"
#include "model/traffic.h"
#include "runtime/random.h"
#include "runtime/timeline.h"

#include <vector>

namespace ambaro {

// The boards' troubles now and then: E1 alarms, each ON and OFF some seconds
// later (slips are single events), and library errors. A board that loses
// its signal drops its calls and takes none until the signal is back.
class Alarms
{
public:
    Alarms(const TrafficSettings &settings, Boards &boards, Calls &calls, Timeline &timeline);

    void start();

private:
    void scheduleAlarm();
    void raiseAlarm();
    void clearAlarm(int board, int code);
    void scheduleError();
    void raiseError();

    TrafficSettings settings_;
    Boards &boards_;
    Calls &calls_;
    Timeline &timeline_;
    Random alarmRandom_;
    Random errorRandom_;
    std::vector<int> active_; // per board, the codes that are ON
};

} // namespace ambaro
