// SPDX-License-Identifier: Apache-2.0
#include "model/traffic.h"

#include "model/numbers.h"

#include <algorithm>
#include <vector>

namespace ambaro {

namespace {
// The streams of chance derived from the seed, so that one kind of traffic
// does not shift another.
constexpr std::uint64_t kCallStream = 1;

// The share of answered calls whose called party hangs up first, and of
// those that come back on the line.
constexpr double kCalledHangsUp = 0.4;
constexpr double kCalledComesBack = 0.15;
// The shortest conversation.
constexpr double kShortestHold = 1.0;
} // namespace

Traffic::Traffic(const TrafficSettings &settings, Boards &boards, Calls &calls, Timeline &timeline)
    : settings_(settings), boards_(boards), calls_(calls), timeline_(timeline),
      random_(Random::derive(settings.seed, kCallStream))
{
}

void Traffic::start()
{
    if (settings_.callsPerMinute > 0 && boards_.boards() > 0)
        scheduleNext();
}

void Traffic::scheduleNext()
{
    timeline_.schedule(timeline_.now() + random_.exponential(60.0 / settings_.callsPerMinute),
                       [this] { arrive(); });
}

void Traffic::arrive()
{
    // Everything is drawn whether or not the call finds a line, so that the
    // same seed gives the same calls.
    CallSpec call = randomCall();
    const std::uint64_t seed = random_.next();
    const int board = random_.integer(0, boards_.boards() - 1);
    const double pick = random_.uniform();
    scheduleNext();
    if (boards_.signalLost(board))
        return;
    std::vector<int> free;
    for (int channel = board * kChannelsPerBoard; channel < (board + 1) * kChannelsPerBoard;
         ++channel) {
        if (!calls_.busy(channel))
            free.push_back(channel);
    }
    if (free.empty())
        return; // all trunks of the board busy: the call is lost
    calls_.place(free[static_cast<std::size_t>(pick * static_cast<double>(free.size()))],
                 std::move(call), seed);
}

CallSpec Traffic::randomCall()
{
    CallSpec call;
    call.incoming = random_.chance(settings_.incomingShare);
    const std::string extension = randomExtension(random_);
    const std::string subscriber = randomSubscriberNumber(random_);
    call.dialledNumber = call.incoming ? extension : subscriber;
    call.callingNumber = call.incoming ? subscriber : pbxNumber(extension);
    if (random_.chance(settings_.answeredShare)) {
        const double kind = random_.uniform();
        call.result = kind < 0.8   ? e1::GroupB::FreeCharged
                      : kind < 0.9 ? e1::GroupB::FreeNotCharged
                                   : e1::GroupB::FreeChargedHeld;
        call.ringSeconds = random_.uniform(2, 12);
        call.holdSeconds = std::max(kShortestHold, random_.exponential(settings_.meanHoldSeconds));
        call.calledHangsUp = random_.chance(kCalledHangsUp);
        call.calledComesBack = call.calledHangsUp && random_.chance(kCalledComesBack);
        return call;
    }
    // Unanswered calls ring until the caller gives up; the others hear a
    // busy tone for a few seconds before clearing.
    const double kind = random_.uniform();
    call.answered = false;
    call.result = kind < 0.35  ? e1::GroupB::FreeCharged
                  : kind < 0.7 ? e1::GroupB::Busy
                  : kind < 0.8 ? e1::GroupB::Congestion
                  : kind < 0.9 ? e1::GroupB::Unallocated
                               : e1::GroupB::NumberChanged;
    call.ringSeconds =
        call.result == e1::GroupB::FreeCharged ? random_.uniform(15, 45) : random_.uniform(2, 6);
    return call;
}

} // namespace ambaro
