// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "livetrunks.h"

#include <QWidget>

#include <functional>
#include <map>

class QTabWidget;
class QTimer;
class BoardPage;

// "Troncos": every board's trunk right now, a tab a board: its two spans'
// alarms and last minute's errors, its 30 channels with their state, and
// the chosen channel's call's events; the alarms of this run with their
// durations. Redrawn four times a second while shown, from what the window
// keeps (LiveTrunks), whatever the rate of events.
class TrunksWindow final : public QWidget
{
    Q_OBJECT

public:
    TrunksWindow(const LiveTrunks &trunks, std::function<calls::Time()> clock,
                 QWidget *parent = nullptr);
    ~TrunksWindow() override;

    // Redraws what changed since the last time.
    void refresh();
    // The tab of the board, if it is heard.
    BoardPage *page(int board) const;
    QTabWidget *tabs() const { return tabs_; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    const LiveTrunks &trunks_;
    std::function<calls::Time()> clock_;
    QTabWidget *tabs_;
    QTimer *redraw_;
    std::map<int, BoardPage *> pages_;
};

class ChannelTableModel;
class QLabel;
class QListWidget;
class QTableView;
class QTableWidget;

// One board's tab.
class BoardPage final : public QWidget
{
    Q_OBJECT

public:
    BoardPage(const LiveTrunks &trunks, int board, std::function<calls::Time()> clock,
              QWidget *parent = nullptr);

    void refresh();

    QLabel *span(int number) const { return number == 1 ? span1_ : span2_; }
    QTableView *channels() const { return channels_; }
    ChannelTableModel *model() const { return model_; }
    QListWidget *events() const { return events_; }
    QTableWidget *alarms() const { return alarms_; }

private:
    void showEvents();
    void showAlarms();

    const LiveTrunks &trunks_;
    int board_;
    std::function<calls::Time()> clock_;
    QLabel *span1_;
    QLabel *span2_;
    QTableView *channels_;
    ChannelTableModel *model_;
    QLabel *eventsTitle_;
    QListWidget *events_;
    QTableWidget *alarms_;
    std::uint64_t eventsSeen_ = 0;
    std::uint64_t spansSeen_ = 0;
    std::size_t alarmsSeen_ = static_cast<std::size_t>(-1);
    std::uint64_t alarmVersion_ = 0;
};
