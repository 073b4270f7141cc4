// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callstore/callquery.h"
#include "callstore/storedcall.h"

#include <QString>

#include <optional>
#include <span>
#include <string_view>

// The call browser's columns and what each shows of a call, in the
// browser's language. The columns that sort come first, in the order of the
// store's SortColumn; a new column goes at the end, so that the columns a
// browser saved keep their places.
enum class CallColumn {
    Start,
    Port,
    Direction,
    CallingNumber,
    DialledNumber,
    Result,
    Duration,
    Recording,
    MeteringPulses
};
inline constexpr int kCallColumnCount = 9;

QString columnTitle(CallColumn column);
// The store's order for a column; none for those that do not sort.
std::optional<calls::SortColumn> sortColumnOf(CallColumn column);
// Shown until the user hides it; the metering pulses only when asked for.
bool shownByDefault(CallColumn column);
// The name the browser's state keeps the column by: its first store column.
QString columnKey(CallColumn column);
// The store's columns (calls::kColumns) the column shows of a call.
std::span<const std::string_view> storeColumnsShown(CallColumn column);
// The call's columns no column of the browser shows.
std::span<const std::string_view> storeColumnsNotShown();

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
