// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callrecord/time.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace livestate {

// The alarms a span is in for a while (the board library's alarm codes);
// a slip is counted, not kept as an interval.
enum class AlarmKind {
    LossOfSignal,         // 16
    AlarmIndication,      // 4, AIS
    RemoteAlarm,          // 2, RAI
    LossOfFrame,          // 128, frame alignment
    LossOfMultiframe,     // 64
    Timeslot16Indication, // 8, AIS in TS16
};
inline constexpr std::array kAlarmKinds = {
    AlarmKind::LossOfSignal, AlarmKind::AlarmIndication,  AlarmKind::RemoteAlarm,
    AlarmKind::LossOfFrame,  AlarmKind::LossOfMultiframe, AlarmKind::Timeslot16Indication};

inline constexpr int kSlipCode = 1;
// The boards' and the decoder's code of a second's CRC-4 errored blocks,
// their count as the alarm's data.
inline constexpr int kCrc4ErrorsCode = 256;

// The kind an alarm code names; none for a slip or a code of none.
std::optional<AlarmKind> alarmKindOfCode(int code);
int alarmCode(AlarmKind kind);
// "los", "ais", "rai", "lof", "lomf", "ts16ais": in the store, JSON and
// metrics.
std::string_view alarmName(AlarmKind kind);
std::optional<AlarmKind> alarmNamed(std::string_view name);
// Whether the alarm takes the channels' line signals away.
bool takesSignalling(AlarmKind kind);
// Whether G.826 counts the alarm as a defect: each second of it is
// severely errored.
bool isDefect(AlarmKind kind);

// The alarms a span is in, as bits by kind.
class AlarmSet
{
public:
    bool has(AlarmKind kind) const { return (bits_ & bit(kind)) != 0; }
    void set(AlarmKind kind, bool on) { bits_ = on ? bits_ | bit(kind) : bits_ & ~bit(kind); }
    bool empty() const { return bits_ == 0; }
    bool operator==(const AlarmSet &) const = default;

private:
    static std::uint32_t bit(AlarmKind kind) { return 1u << static_cast<int>(kind); }
    std::uint32_t bits_ = 0;
};

// One interval of one alarm on one span of a trunk: open while `end` is
// none.
struct AlarmInterval
{
    int trunk = 0;
    int span = 1; // 1 or 2
    AlarmKind kind = AlarmKind::LossOfSignal;
    calls::Time start = 0;
    std::optional<calls::Time> end;
};

// A span's error counts over one quarter of an hour (G.826 on the CRC-4
// blocks, 1000 a second): CRC-4 errored blocks, slips, and errored,
// severely errored and unavailable seconds.
struct ErrorCounts
{
    int trunk = 0;
    int span = 1;
    calls::Time quarter = 0; // its start, UTC, on a quarter of an hour
    std::int64_t crcErrors = 0;
    std::int64_t slips = 0;
    std::int64_t erroredSeconds = 0;
    std::int64_t severelyErroredSeconds = 0;
    std::int64_t unavailableSeconds = 0;

    bool operator==(const ErrorCounts &) const = default;
};

inline constexpr calls::Time kQuarter = calls::seconds(15 * 60);
constexpr calls::Time quarterOf(calls::Time time)
{
    return time - ((time % kQuarter) + kQuarter) % kQuarter;
}

} // namespace livestate
