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
// milliseconds times 1000), Mexico's, its recording removed since; `another` gives
// each column but the site and the id another value (an unanswered call).
inline StoredCall callOfEveryColumn(bool another = false)
{
    StoredCall stored;
    CallRecord &call = stored.call;
    call.seizure = *parseUtc("2026-12-14T09:31:05.120Z");
    stored.id = call.seizure / milliseconds(1) * 1000;
    stored.site = "Recife";
    call.seizure += another ? seconds(60) : 0;
    call.board = another ? 3 : 2;
    call.port = another ? 4 : 3;
    call.channel = another ? 8 : 7;
    call.direction = another ? Direction::Incoming : Direction::Outgoing;
    if (another) {
        call.end = call.seizure + seconds(20);
    } else {
        call.answer = call.seizure + seconds(5);
        call.clear = *call.answer + milliseconds(12'345);
        call.end = *call.clear + seconds(1);
    }
    call.callingNumber = another ? "2001" : "8133334444";
    call.callingNumberRestricted = !another;
    call.dialledNumber = another ? "2002" : "8132221111";
    call.category = another ? 1 : 2;
    call.bSignal = another ? 4 : 1;
    call.meteringPulses = another ? 0 : 4;
    call.variant = another ? "cn" : "mx";
    call.recording = another ? "other.wav" : "20261214T093105-ch07-outgoing.wav";
    stored.recordingSha256 = std::string(64, another ? 'c' : 'b');
    stored.recordingRemoved = *parseUtc(another ? "2026-12-21T01:02:03Z" : "2026-12-20T01:02:03Z");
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
