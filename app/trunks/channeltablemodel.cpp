// SPDX-License-Identifier: Apache-2.0
#include "channeltablemodel.h"

#include "trunktexts.h"

#include <QBrush>

ChannelTableModel::ChannelTableModel(const LiveTrunks &trunks, int board,
                                     std::function<calls::Time()> clock, QObject *parent)
    : QAbstractTableModel(parent), trunks_(trunks), board_(board), clock_(std::move(clock))
{
}

const livestate::Trunk *ChannelTableModel::trunk() const
{
    const auto found = trunks_.trunks().find(board_);
    return found == trunks_.trunks().end() ? nullptr : &found->second;
}

int ChannelTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : livestate::kChannels;
}

int ChannelTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Columns;
}

QVariant ChannelTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Channel:
        return QStringLiteral("Canal");
    case State:
        return QStringLiteral("Estado");
    case Direction:
        return QStringLiteral("Direção");
    case Calling:
        return QStringLiteral("Origem");
    case Dialled:
        return QStringLiteral("Destino");
    case Digits:
        return QStringLiteral("Dígitos");
    case Elapsed:
        return QStringLiteral("Tempo");
    default:
        return {};
    }
}

QVariant ChannelTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int number = index.row() + 1;
    const livestate::Trunk *heard = trunk();
    const livestate::Channel free;
    const livestate::Channel &channel = heard ? heard->channel(number) : free;
    if (role == Qt::BackgroundRole && index.column() == State)
        return QBrush(stateColour(channel.state));
    if (role == Qt::ForegroundRole && index.column() == State)
        return QBrush(Qt::black);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    const bool quiet = channel.state == livestate::ChannelState::Free ||
                       channel.state == livestate::ChannelState::Blocked;
    switch (index.column()) {
    case Channel:
        return number;
    case State:
        return stateWord(channel.state) +
               (channel.signallingLost ? QStringLiteral(" (sem sinalização)") : QString());
    case Direction:
        if (quiet || !channel.direction)
            return QString();
        return *channel.direction == calls::Direction::Incoming ? QStringLiteral("Entrante")
                                                                : QStringLiteral("Sainte");
    case Calling:
        return quiet ? QString() : QString::fromStdString(channel.callingNumber);
    case Dialled:
        return quiet ? QString() : QString::fromStdString(channel.dialledNumber);
    case Digits:
        return quiet ? QString() : QString::fromStdString(channel.digits);
    case Elapsed: {
        if (quiet)
            return QString();
        const calls::Time from =
            channel.state == livestate::ChannelState::Talking && channel.answered
                ? *channel.answered
                : channel.since;
        return elapsedText(clock_() - from);
    }
    default:
        return {};
    }
}

void ChannelTableModel::refresh()
{
    const livestate::Trunk *heard = trunk();
    for (int row = 0; row < livestate::kChannels; ++row) {
        const std::uint64_t version = heard ? heard->channel(row + 1).version : 0;
        if (version != seen_[static_cast<std::size_t>(row)]) {
            seen_[static_cast<std::size_t>(row)] = version;
            emit dataChanged(index(row, 0), index(row, Columns - 1));
        }
    }
    emit dataChanged(index(0, Elapsed), index(livestate::kChannels - 1, Elapsed),
                     {Qt::DisplayRole});
}
