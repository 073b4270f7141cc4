// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callstore/callquery.h"
#include "callstore/storedcall.h"

#include <QString>

#include <optional>

// The call browser's columns and what each shows of a call, in the
// browser's language.
enum class CallColumn {
    Start,
    Port,
    Direction,
    CallingNumber,
    DialledNumber,
    Result,
    Duration,
    Recording
};
inline constexpr int kCallColumnCount = 8;

QString columnTitle(CallColumn column);
// The store's order for a column; none for the recording's mark.
std::optional<calls::SortColumn> sortColumnOf(CallColumn column);

// The local date and time of a moment: 14/12/2026 09:31:05.
QString localTimeText(calls::Time time);
// A span as minutes and seconds, rounded down: 01:05, 125:00.
QString durationText(calls::Time span);
// "Entrante" or "Sainte".
QString directionText(calls::Direction direction);
// "Atendida" for an answered call, else what its B signal means as the
// status pane words it.
QString resultText(const calls::CallRecord &call);
// "Gravada", "Removida" (by retention) or nothing.
QString recordingText(const calls::StoredCall &call);

QString cellText(const calls::StoredCall &call, CallColumn column);
