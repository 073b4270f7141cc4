// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callrecord/utctime.h"
#include "callstore/columns.h"

#include <string>
#include <vector>

// Calls that give each column of calls::kColumns a value of its own, so that
// a column a table, a listing or the JSON leaves out shows: tests check that
// no column of these calls has an empty call's value (columnsAlike), which
// fails for a column added to the table until the calls give it one.
namespace calls::test {

// A column's value as a test's message shows it.
inline std::string valueText(const ColumnValue &value)
{
    if (const auto *number = std::get_if<std::int64_t>(&value))
        return std::to_string(*number);
    if (const auto *real = std::get_if<double>(&value))
        return std::to_string(*real);
    if (const auto *text = std::get_if<std::string>(&value))
        return '"' + *text + '"';
    return "none";
}

// An answered, metered, recorded call of the store's id (its seizure's
// milliseconds times 1000), its recording removed since.
inline StoredCall callOfEveryColumn()
{
    StoredCall stored;
    CallRecord &call = stored.call;
    call.seizure = *parseUtc("2026-12-14T09:31:05.120Z");
    stored.id = call.seizure / milliseconds(1) * 1000;
    stored.site = "Recife";
    call.board = 2;
    call.port = 3;
    call.channel = 7;
    call.direction = Direction::Outgoing;
    call.answer = call.seizure + seconds(5);
    call.clear = *call.answer + milliseconds(12'345);
    call.end = *call.clear + seconds(1);
    call.callingNumber = "8133334444";
    call.callingNumberRestricted = true;
    call.dialledNumber = "8132221111";
    call.category = 2;
    call.bSignal = 1;
    call.meteringPulses = 4;
    call.recording = "20261214T093105-ch07-outgoing.wav";
    stored.recordingSha256 = std::string(64, 'b');
    stored.recordingRemoved = *parseUtc("2026-12-20T01:02:03Z");
    return stored;
}

// The same call (its site and id) with every other column of another value.
inline StoredCall changedInEveryColumn(StoredCall stored)
{
    CallRecord &call = stored.call;
    call.seizure += seconds(60);
    call.board += 1;
    call.port += 1;
    call.channel += 1;
    call.direction = Direction::Incoming;
    call.answer.reset();
    call.clear.reset();
    call.end = call.seizure + seconds(20);
    call.callingNumber = "2001";
    call.callingNumberRestricted = false;
    call.dialledNumber = "2002";
    call.category = 1;
    call.bSignal = 4;
    call.meteringPulses = 0;
    call.recording = "other.wav";
    stored.recordingSha256 = std::string(64, 'c');
    stored.recordingRemoved = *parseUtc("2026-12-21T01:02:03Z");
    return stored;
}

// The call's columns (isCallColumn) of the same value in both calls.
inline std::vector<std::string> columnsAlike(const StoredCall &one, const StoredCall &other)
{
    std::vector<std::string> alike;
    for (const Column &column : kColumns)
        if (isCallColumn(column) && column.get(one) == column.get(other))
            alike.push_back(column.name);
    return alike;
}

// The call's columns whose value `read` does not have as `kept` has it:
// "name: read, not kept".
inline std::vector<std::string> columnsChanged(const StoredCall &kept, const StoredCall &read)
{
    std::vector<std::string> changed;
    for (const Column &column : kColumns)
        if (isCallColumn(column) && column.get(kept) != column.get(read))
            changed.push_back(std::string(column.name) + ": " + valueText(column.get(read)) +
                              ", not " + valueText(column.get(kept)));
    return changed;
}

} // namespace calls::test
