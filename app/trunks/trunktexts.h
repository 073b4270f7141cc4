// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "livestate/channel.h"
#include "livestate/spanalarms.h"
#include "livestate/trunk.h"

#include <QColor>
#include <QString>

// What "Troncos" says of a trunk, in Portuguese: a channel's state in a
// word (its colour only beside the word), its events, a span's alarms.
QString stateWord(livestate::ChannelState state);
// A pale colour per state, behind its word.
QColor stateColour(livestate::ChannelState state);
QString alarmWord(livestate::AlarmKind kind);
// "Sem alarme", or the alarms, then the last minute's CRC-4 errors and slips.
QString spanText(const livestate::Span &span);
// One event of a channel's call, e.g. "Sinal de linha da rede: 0001".
QString eventText(const livestate::ChannelEvent &event);
// A span of time as the call browser writes a duration: mm:ss, or h:mm:ss.
QString elapsedText(calls::Time span);
