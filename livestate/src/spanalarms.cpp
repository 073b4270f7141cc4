// SPDX-License-Identifier: Apache-2.0
#include "livestate/spanalarms.h"

namespace livestate {

namespace {

struct KindRow
{
    AlarmKind kind;
    int code;
    std::string_view name;
    bool takesSignalling;
    bool defect;
};

// LOS, AIS and loss of frame are G.826's defects; a remote alarm is the
// far end's, a TS16 indication or a lost multiframe takes the line
// signals but leaves the frames' CRC-4 blocks.
constexpr KindRow kKinds[] = {
    {AlarmKind::LossOfSignal, 16, "los", true, true},
    {AlarmKind::AlarmIndication, 4, "ais", true, true},
    {AlarmKind::RemoteAlarm, 2, "rai", false, false},
    {AlarmKind::LossOfFrame, 128, "lof", true, true},
    {AlarmKind::LossOfMultiframe, 64, "lomf", true, false},
    {AlarmKind::Timeslot16Indication, 8, "ts16ais", true, false},
};

const KindRow &rowOf(AlarmKind kind)
{
    for (const KindRow &row : kKinds)
        if (row.kind == kind)
            return row;
    return kKinds[0];
}

} // namespace

std::optional<AlarmKind> alarmKindOfCode(int code)
{
    for (const KindRow &row : kKinds)
        if (row.code == code)
            return row.kind;
    return std::nullopt;
}

int alarmCode(AlarmKind kind)
{
    return rowOf(kind).code;
}

std::string_view alarmName(AlarmKind kind)
{
    return rowOf(kind).name;
}

std::optional<AlarmKind> alarmNamed(std::string_view name)
{
    for (const KindRow &row : kKinds)
        if (row.name == name)
            return row.kind;
    return std::nullopt;
}

bool takesSignalling(AlarmKind kind)
{
    return rowOf(kind).takesSignalling;
}

bool isDefect(AlarmKind kind)
{
    return rowOf(kind).defect;
}

} // namespace livestate
