// SPDX-License-Identifier: Apache-2.0
#include "trunktexts.h"

#include "format/signalling.h"

#include <QStringList>

// Turns live trunk and channel values into the Portuguese words, and the one colour, that a view
// shows for them. Each function works from its argument alone and shares no state, so they can be
// called in any order. spanText gathers the raised alarms and has alarmWord name each one, while
// eventText picks a sentence by the event's kind and reads either its number or its text. The enum
// switches have no default branch, so a value outside the enumerators leaves them and gets an
// empty result.
QString stateWord(livestate::ChannelState state)
{
    using livestate::ChannelState;
    switch (state) {
    case ChannelState::Free:
        return QStringLiteral("livre");
    case ChannelState::Seized:
        return QStringLiteral("ocupado");
    case ChannelState::Dialling:
        return QStringLiteral("discando");
    case ChannelState::Ringing:
        return QStringLiteral("chamando");
    case ChannelState::Talking:
        return QStringLiteral("em conversação");
    case ChannelState::Clearing:
        return QStringLiteral("desligando");
    case ChannelState::Blocked:
        return QStringLiteral("bloqueado");
    }
    return {};
}

QColor stateColour(livestate::ChannelState state)
{
    using livestate::ChannelState;
    switch (state) {
    case ChannelState::Free:
        return {0xe8, 0xf5, 0xe9};
    case ChannelState::Seized:
        return {0xff, 0xf3, 0xe0};
    case ChannelState::Dialling:
        return {0xff, 0xf9, 0xc4};
    case ChannelState::Ringing:
        return {0xff, 0xe0, 0xb2};
    case ChannelState::Talking:
        return {0xbb, 0xde, 0xfb};
    case ChannelState::Clearing:
        return {0xee, 0xee, 0xee};
    case ChannelState::Blocked:
        return {0xff, 0xcd, 0xd2};
    }
    // A default QColor is invalid, which QColor::isValid tells apart from black.
    return {};
}

QString alarmWord(livestate::AlarmKind kind)
{
    using livestate::AlarmKind;
    switch (kind) {
    case AlarmKind::LossOfSignal:
        return QStringLiteral("perda de sinal (LOS)");
    case AlarmKind::AlarmIndication:
        return QStringLiteral("indicação de alarme (AIS)");
    case AlarmKind::RemoteAlarm:
        return QStringLiteral("alarme remoto (RAI)");
    case AlarmKind::LossOfFrame:
        return QStringLiteral("perda de quadro");
    case AlarmKind::LossOfMultiframe:
        return QStringLiteral("perda de multiquadro");
    case AlarmKind::Timeslot16Indication:
        return QStringLiteral("indicação de alarme no canal 16");
    }
    return {};
}

QString spanText(const livestate::Span &span)
{
    QStringList alarms;
    // Alarms are listed in the order of kAlarmKinds, whatever order they were raised in.
    for (const livestate::AlarmKind kind : livestate::kAlarmKinds)
        if (span.alarms.has(kind))
            alarms << alarmWord(kind);
    const QString state = alarms.isEmpty() ? QStringLiteral("sem alarme")
                                           : QStringLiteral("EM ALARME: ") + alarms.join(", ");
    // The arg calls bind to the literal alone, before the joining, so state is never searched for
    // place markers.
    return state + QStringLiteral("; no último minuto: %1 erros CRC-4, %2 escorregamentos")
                       .arg(span.crcLastMinute)
                       .arg(span.slipsLastMinute);
}

QString eventText(const livestate::ChannelEvent &event)
{
    using Kind = livestate::ChannelEvent::Kind;
    // Side 0 is the network; every other value reads as the PABX.
    const QString side = event.side == 0 ? QStringLiteral("da rede") : QStringLiteral("do PABX");
    switch (event.kind) {
    case Kind::LineSignal:
        // Only the low four bits count, written in binary and padded to four digits: 0x19 keeps 9
        // and shows 1001.
        return QStringLiteral("Sinal de linha %1: %2")
            .arg(side, QStringLiteral("%1").arg(event.value & 0xf, 4, 2, QLatin1Char('0')));
    case Kind::Digit:
        // The low byte is taken as a character code, so 0x35 shows as 5.
        return QStringLiteral("Sinal MF %1: %2").arg(side, QChar(event.value & 0xff));
    case Kind::CallerId:
        return QStringLiteral("Número de A: %1").arg(QString::fromStdString(event.text));
    case Kind::LoggerStatus:
        // bSignalMeaning is asked first: the codes 20 to 23 below are reached only when it returns
        // null for them.
        if (const char *meaning = bSignalMeaning(event.value))
            return QStringLiteral("Sinal B-%1: %2")
                .arg(event.value)
                .arg(QString::fromUtf8(meaning));
        switch (event.value) {
        case 20:
            return QStringLiteral("Desligar para trás (B desligou)");
        case 21:
            return QStringLiteral("Reatendimento");
        case 22:
            return QStringLiteral("Atendida");
        case 23:
            return QStringLiteral("Fim da chamada atendida");
        default:
            return QStringLiteral("Estado do logger %1").arg(event.value);
        }
    }
    return {};
}

QString elapsedText(calls::Time span)
{
    // A negative span counts as zero, and the division drops any part of a second.
    const long long seconds = span < 0 ? 0 : span / calls::kMicrosPerSecond;
    // Minutes wrap at the hour: 3725 seconds give 62 % 60 = 2 and 5, so 02:05, and 1:02:05 with
    // the hour.
    const QString minutes = QStringLiteral("%1:%2")
                                .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    // Hours are neither padded nor wrapped into days: 90000 seconds give 25:00:00.
    return seconds >= 3600 ? QStringLiteral("%1:").arg(seconds / 3600) + minutes : minutes;
}
