// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "trafficchart.h"
#include "trafficreader.h"

#include <QWidget>

#include <filesystem>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;

// The window "Estatísticas": the store's traffic figures per trunk and
// period. A period chooser (from, to, by), a trunk chooser, four charts
// (calls per hour by outcome, Erlangs per hour against the channels with
// the busy hour marked, the outcomes' shares, ASR and ACD per day), the
// busy hour's sizing in a sentence and the table of figures, exportable as
// CSV. The figures are read on a thread of their own.
class StatisticsWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatisticsWindow)

public:
    explicit StatisticsWindow(std::filesystem::path store, QWidget *parent = nullptr);
    ~StatisticsWindow() override;

    // Writes the table's figures to `file` as CSV (UTF-8, CR LF), in the
    // columns of e1calls --stats: empty, or why it could not.
    QString exportTo(const std::filesystem::path &file) const;

public slots:
    // Reads the figures again, a moment after the last call stored.
    void callStored();
    void refresh();

signals:
    // The figures asked for last are shown.
    void figuresShown();

private:
    void showAnswer(const TrafficAnswer &answer);
    void showTrunks(const std::vector<calls::TrafficTrunk> &trunks);
    void showCharts(const TrafficAnswer &answer);
    void showTable(const TrafficAnswer &answer);
    void exportList();

    QDateEdit *from_;
    QDateEdit *to_;
    QComboBox *by_;
    QComboBox *trunk_;
    QPushButton *export_;
    QLabel *status_;
    QLabel *sizing_;
    TrafficChart *calls_;
    TrafficChart *erlangs_;
    TrafficChart *shares_;
    TrafficChart *daily_;
    QTableWidget *table_;
    QTimer *later_;
    std::uint64_t ticket_ = 0;
    std::vector<traffic::Figures> shownPeriods_;
    std::optional<calls::TrafficTrunk> shownTrunk_;
    std::unique_ptr<TrafficReader> reader_;
};
