// SPDX-License-Identifier: Apache-2.0
#include "callcolumns.h"

#include "format/signalling.h"

#include "e1/signalling/r2variants.h"

#include <QDateTime>

#include <array>
#include <initializer_list>

namespace {

using calls::SortColumn;

// Words what the call browser shows of a call, and ties each list column to its title, its store
// order and the store columns behind it. One constant table, indexed by the CallColumn value,
// answers the questions about a column, so its rows must stand in the enum's order. cellText picks
// a formatter by column and gives it the call or the one value it needs; the formatters keep no
// state and can be called in any order.
struct ColumnDescription
{
    const char *title;
    std::optional<SortColumn> sortColumn;
    // Views an array that lives as long as the static table, so the spans storeColumnsShown
    // returns stay valid. The first name doubles as the column's key in the saved state: putting
    // another first changes that key.
    std::initializer_list<std::string_view> storeColumns;
    bool shownByDefault = true;
    std::optional<CallColumn> placedAfter = std::nullopt;
};

// By CallColumn.
const std::array<ColumnDescription, kCallColumnCount> kDescriptions = {{
    {"Início", SortColumn::Start, {"start"}},
    {"Porta", SortColumn::Port, {"port"}},
    {"Direção", SortColumn::Direction, {"direction"}},
    {"Número de A", SortColumn::CallingNumber, {"ani", "ani_restricted"}},
    {"Número de B", SortColumn::DialledNumber, {"dnis"}},
    {"Sinal B", SortColumn::Result, {"result", "variant"}},
    {"Duração", SortColumn::Duration, {"duration"}},
    {"Gravação", std::nullopt, {"recording", "recording_removed"}},
    {"Pulsos", std::nullopt, {"metering_pulses"}, false, CallColumn::Duration},
    {"Tronco", std::nullopt, {"board", "site"}, true, CallColumn::Start},
    {"Canal", std::nullopt, {"channel"}, true, CallColumn::Port},
    {"Resultado", std::nullopt, {"answered"}, true, CallColumn::DialledNumber},
}};

// What the browser leaves to the player (the hash it checks) or does not
// need to show: the duration tells the answer and end.
constexpr std::array<std::string_view, 5> kNotShown = {"id", "answer", "end", "category",
                                                       "recording_sha256"};

const ColumnDescription &described(CallColumn column)
{
    // at() throws std::out_of_range for a value past the table instead of reading beyond it.
    return kDescriptions.at(static_cast<std::size_t>(column));
}

} // namespace

QString columnTitle(CallColumn column)
{
    return QString::fromUtf8(described(column).title);
}

std::optional<calls::SortColumn> sortColumnOf(CallColumn column)
{
    return described(column).sortColumn;
}

bool shownByDefault(CallColumn column)
{
    return described(column).shownByDefault;
}

QString columnKey(CallColumn column)
{
    // The key follows the store's name, not the enum's: BSignal is kept as "result" and Result as
    // "answered".
    const std::string_view key = *described(column).storeColumns.begin();
    return QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
}

std::span<const std::string_view> storeColumnsShown(CallColumn column)
{
    return described(column).storeColumns;
}

std::span<const std::string_view> storeColumnsNotShown()
{
    return kNotShown;
}

std::optional<CallColumn> placedAfter(CallColumn column)
{
    return described(column).placedAfter;
}

QString localTimeText(calls::Time time)
{
    return QDateTime::fromMSecsSinceEpoch(time / calls::milliseconds(1))
        .toLocalTime()
        .toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString durationText(calls::Time span)
{
    // 600,000 µs gives 00:00.6 here, where whole seconds would read 00:00; zero and negative spans
    // go on to the lines below and show 00:00.
    if (span > 0 && span < calls::kMicrosPerSecond)
        return durationTextInTenths(span);
    const qint64 seconds = std::max<calls::Time>(span, 0) / calls::kMicrosPerSecond;
    // Two digits are the least width, not a limit: 7,500 s gives 125:00, as the minutes do not
    // roll over into hours.
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString durationTextInTenths(calls::Time span)
{
    // A tenth is 100,000 µs: 65,000,000 µs make 650 tenths, so 650 / 600 = 1 minute, 65 % 60 = 5
    // seconds and 650 % 10 = 0 tenths, 01:05.0.
    const qint64 tenths = std::max<calls::Time>(span, 0) / (calls::kMicrosPerSecond / 10);
    return QStringLiteral("%1:%2.%3")
        .arg(tenths / 600, 2, 10, QLatin1Char('0'))
        .arg(tenths / 10 % 60, 2, 10, QLatin1Char('0'))
        .arg(tenths % 10);
}

QString directionText(calls::Direction direction)
{
    return direction == calls::Direction::Incoming ? QStringLiteral("Entrante")
                                                   : QStringLiteral("Sainte");
}

QString resultText(const calls::CallRecord &call)
{
    return call.answered() ? QStringLiteral("Atendida") : QStringLiteral("Não atendida");
}

QString bSignalText(const calls::CallRecord &call)
{
    if (!call.bSignal)
        return {};
    // The window's words are a meaning's, valued as its logger status.
    const e1::GroupB meaning = e1::meaningB(call.variant, *call.bSignal);
    // A null pointer says there are no words for the meaning; the bare signal number is shown
    // then.
    if (const char *words = bSignalMeaning(static_cast<int>(meaning)))
        return QString::fromUtf8(words);
    return QStringLiteral("B-%1").arg(*call.bSignal);
}

QString trunkText(const calls::StoredCall &call)
{
    if (call.call.board == 0)
        return QString::fromStdString(call.site);
    return QStringLiteral("Placa %1").arg(call.call.board);
}

QString portText(const calls::CallRecord &call)
{
    return call.board == 0 ? QString() : QString::number(call.port);
}

QString recordingText(const calls::StoredCall &call)
{
    // Tested first, so a removed recording whose path is still in the record does not read as
    // present.
    if (call.recordingRemoved)
        return QStringLiteral("Removida");
    return call.call.recording.empty() ? QString() : QStringLiteral("Gravada");
}

QString cellText(const calls::StoredCall &stored, CallColumn column)
{
    const calls::CallRecord &call = stored.call;
    // With no default, a compiler that checks enum switches can report a column left out.
    // Recording leaves by its break, so that the function ends in a return on every path.
    switch (column) {
    case CallColumn::Start:
        return localTimeText(call.seizure);
    case CallColumn::Port:
        return portText(call);
    case CallColumn::Direction:
        return directionText(call.direction);
    case CallColumn::CallingNumber:
        return call.callingNumberRestricted ? QStringLiteral("(restrito)")
                                            : QString::fromStdString(call.callingNumber);
    case CallColumn::DialledNumber:
        return QString::fromStdString(call.dialledNumber);
    case CallColumn::BSignal:
        return bSignalText(call);
    case CallColumn::Duration:
        return durationText(call.talkTime());
    case CallColumn::MeteringPulses:
        return QString::number(call.meteringPulses);
    case CallColumn::Trunk:
        return trunkText(stored);
    case CallColumn::Channel:
        return QString::number(call.channel);
    case CallColumn::Result:
        return resultText(call);
    case CallColumn::Recording:
        break;
    }
    return recordingText(stored);
}
