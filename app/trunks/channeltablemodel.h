// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "livetrunks.h"

#include <QAbstractTableModel>

#include <array>
#include <functional>

// One board's 30 channels as rows: channel, state (a word on its colour),
// direction, calling and dialled number, digits so far, time in the state
// (or in conversation, since the answer). Rows change only when refresh()
// finds their channel changed, so that a burst of events costs the view
// one repaint of what changed.
class ChannelTableModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Channel, State, Direction, Calling, Dialled, Digits, Elapsed, Columns };

    ChannelTableModel(const LiveTrunks &trunks, int board, std::function<calls::Time()> clock,
                      QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Tells the view of the channels that changed, and of the times.
    void refresh();
    // The board's trunk, if it is heard.
    const livestate::Trunk *trunk() const;

private:
    const LiveTrunks &trunks_;
    int board_;
    std::function<calls::Time()> clock_;
    std::array<std::uint64_t, livestate::kChannels> seen_{};
};
