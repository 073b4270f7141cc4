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
    // What the B signal told of the called line; sorted by the signal.
    BSignal,
    Duration,
    Recording,
    MeteringPulses,
    Trunk,
    Channel,
    // Answered or not.
    Result
};
inline constexpr int kCallColumnCount = 12;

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
// Where a column goes in a list that did not have it: after this one (the
// columns added since the first browser, each beside what it completes).
std::optional<CallColumn> placedAfter(CallColumn column);

// The local date and time of a moment: 14/12/2026 09:31:05.
QString localTimeText(calls::Time time);
// A span as minutes and seconds, rounded down: 01:05, 125:00. A span under a
// second, which would read as none, shows its tenths too: 00:00.6.
QString durationText(calls::Time span);
// A span as minutes, seconds and tenths, rounded down: 00:01.5, 01:05.0.
QString durationTextInTenths(calls::Time span);
// "Entrante" or "Sainte".
QString directionText(calls::Direction direction);
// "Atendida" or "Não atendida".
QString resultText(const calls::CallRecord &call);
// What the call's B signal means in the call's R2 variant, as the status
// pane words it ("Ocupada", "Linha de Assinante Livre com Tarifação");
// "B-9" for a signal without a meaning there; nothing without one.
QString bSignalText(const calls::CallRecord &call);
// The trunk the call was heard on: "Placa 2" for a board's, the site (the
// logger that decoded it) for one heard outside the boards.
QString trunkText(const calls::StoredCall &call);
// The port, or nothing for a call heard outside the boards, which has none.
QString portText(const calls::CallRecord &call);
// "Gravada", "Removida" (by retention) or nothing.
QString recordingText(const calls::StoredCall &call);

QString cellText(const calls::StoredCall &call, CallColumn column);
