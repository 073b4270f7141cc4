// SPDX-License-Identifier: Apache-2.0
#include "callcolumns.h"

#include "format/signalling.h"

#include <QDateTime>

QString columnTitle(CallColumn column)
{
    switch (column) {
    case CallColumn::Start:
        return QStringLiteral("Início");
    case CallColumn::Port:
        return QStringLiteral("Porta");
    case CallColumn::Direction:
        return QStringLiteral("Direção");
    case CallColumn::CallingNumber:
        return QStringLiteral("Número de A");
    case CallColumn::DialledNumber:
        return QStringLiteral("Número de B");
    case CallColumn::Result:
        return QStringLiteral("Resultado");
    case CallColumn::Duration:
        return QStringLiteral("Duração");
    case CallColumn::Recording:
        break;
    }
    return QStringLiteral("Gravação");
}

std::optional<calls::SortColumn> sortColumnOf(CallColumn column)
{
    switch (column) {
    case CallColumn::Start:
        return calls::SortColumn::Start;
    case CallColumn::Port:
        return calls::SortColumn::Port;
    case CallColumn::Direction:
        return calls::SortColumn::Direction;
    case CallColumn::CallingNumber:
        return calls::SortColumn::CallingNumber;
    case CallColumn::DialledNumber:
        return calls::SortColumn::DialledNumber;
    case CallColumn::Result:
        return calls::SortColumn::Result;
    case CallColumn::Duration:
        return calls::SortColumn::Duration;
    case CallColumn::Recording:
        break;
    }
    return std::nullopt;
}

QString localTimeText(calls::Time time)
{
    return QDateTime::fromMSecsSinceEpoch(time / calls::milliseconds(1))
        .toLocalTime()
        .toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString durationText(calls::Time span)
{
    const qint64 seconds = std::max<calls::Time>(span, 0) / calls::kMicrosPerSecond;
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString directionText(calls::Direction direction)
{
    return direction == calls::Direction::Incoming ? QStringLiteral("Entrante")
                                                   : QStringLiteral("Sainte");
}

QString resultText(const calls::CallRecord &call)
{
    if (call.answered())
        return QStringLiteral("Atendida");
    if (!call.bSignal)
        return QStringLiteral("Não atendida");
    if (const char *meaning = bSignalMeaning(*call.bSignal))
        return QString::fromUtf8(meaning);
    return QStringLiteral("B-%1").arg(*call.bSignal);
}

QString recordingText(const calls::StoredCall &call)
{
    if (call.recordingRemoved)
        return QStringLiteral("Removida");
    return call.call.recording.empty() ? QString() : QStringLiteral("Gravada");
}

QString cellText(const calls::StoredCall &stored, CallColumn column)
{
    const calls::CallRecord &call = stored.call;
    switch (column) {
    case CallColumn::Start:
        return localTimeText(call.seizure);
    case CallColumn::Port:
        return QString::number(call.port);
    case CallColumn::Direction:
        return directionText(call.direction);
    case CallColumn::CallingNumber:
        return call.callingNumberRestricted ? QStringLiteral("(restrito)")
                                            : QString::fromStdString(call.callingNumber);
    case CallColumn::DialledNumber:
        return QString::fromStdString(call.dialledNumber);
    case CallColumn::Result:
        return resultText(call);
    case CallColumn::Duration:
        return durationText(call.talkTime());
    case CallColumn::Recording:
        break;
    }
    return recordingText(stored);
}
