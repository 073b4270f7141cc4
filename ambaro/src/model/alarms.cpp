// SPDX-License-Identifier: Apache-2.0
#include "model/alarms.h"

#include "ambaro/dispids.h"
#include "model/codes.h"

#include <array>

namespace ambaro {

namespace {
constexpr std::uint64_t kAlarmStream = 2;
constexpr std::uint64_t kErrorStream = 3;

struct AlarmKind
{
    int code;
    double share;
};
// Slips are the commonest trouble of a tapped trunk; a lost signal the rarest.
constexpr std::array<AlarmKind, 6> kKinds = {{
    {e1::alarm::Slip, 0.30},
    {e1::alarm::RemoteAlarm, 0.15},
    {e1::alarm::AlarmIndication, 0.10},
    {e1::alarm::Multiframe, 0.15},
    {e1::alarm::FrameAlignment, 0.15},
    {e1::alarm::LossOfSignal, 0.15},
}};

constexpr double kShortestAlarm = 5;
constexpr double kLongestAlarm = 30;
// The receiver whose alarm is reported; board alarms concern the whole trunk.
constexpr int kE1Id = 0;
} // namespace

Alarms::Alarms(const TrafficSettings &settings, Boards &boards, Calls &calls, Timeline &timeline)
    : settings_(settings), boards_(boards), calls_(calls), timeline_(timeline),
      alarmRandom_(Random::derive(settings.seed, kAlarmStream)),
      errorRandom_(Random::derive(settings.seed, kErrorStream)),
      active_(static_cast<std::size_t>(boards.boards()))
{
}

void Alarms::start()
{
    if (boards_.boards() == 0)
        return;
    if (settings_.alarmsPerHour > 0)
        scheduleAlarm();
    if (settings_.errorsPerHour > 0)
        scheduleError();
}

void Alarms::scheduleAlarm()
{
    timeline_.schedule(timeline_.now() + alarmRandom_.exponential(3600.0 / settings_.alarmsPerHour),
                       [this] { raiseAlarm(); });
}

void Alarms::raiseAlarm()
{
    const int board = alarmRandom_.integer(0, boards_.boards() - 1);
    double pick = alarmRandom_.uniform();
    const double lasts = alarmRandom_.uniform(kShortestAlarm, kLongestAlarm);
    scheduleAlarm();
    int code = kKinds.back().code;
    for (const AlarmKind &kind : kKinds) {
        if (pick < kind.share) {
            code = kind.code;
            break;
        }
        pick -= kind.share;
    }
    const int card = board + 1;
    if (code == e1::alarm::Slip) {
        boards_.raiseAlarm(card, kE1Id, code, 1);
        return;
    }
    int &active = active_[static_cast<std::size_t>(board)];
    if (active & code)
        return;
    active |= code;
    boards_.raiseAlarm(card, kE1Id, code, 1);
    if (code == e1::alarm::LossOfSignal) {
        boards_.setSignalLost(board, true);
        calls_.dropBoard(board);
    }
    timeline_.schedule(timeline_.now() + lasts, [this, board, code] { clearAlarm(board, code); });
}

void Alarms::clearAlarm(int board, int code)
{
    active_[static_cast<std::size_t>(board)] &= ~code;
    if (code == e1::alarm::LossOfSignal)
        boards_.setSignalLost(board, false);
    boards_.raiseAlarm(board + 1, kE1Id, code, 0);
}

void Alarms::scheduleError()
{
    timeline_.schedule(timeline_.now() + errorRandom_.exponential(3600.0 / settings_.errorsPerHour),
                       [this] { raiseError(); });
}

void Alarms::raiseError()
{
    const int card = errorRandom_.integer(1, boards_.boards());
    const int error = errorRandom_.integer(boarderror::First, boarderror::Last);
    scheduleError();
    boards_.raiseSignal(dispid::OnErrorDetected,
                        {static_cast<std::int16_t>(card), static_cast<std::int16_t>(error)});
}

} // namespace ambaro
