// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "csvexport.h"

#include "callstore/callquery.h"
#include "callstore/storedcall.h"

#include <QMap>
#include <QString>
#include <QWidget>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

class CallTableModel;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QTimer;
class RecordingPlayer;

// Where the browser finds the calls and keeps its own state.
struct BrowserSetup
{
    std::filesystem::path store;
    // The folder the calls' recording paths are relative to: the window's
    // data folder, where the export's file dialog opens too.
    std::filesystem::path recordings;
    // Its size, columns and last filter (INI).
    std::filesystem::path stateFile;
    // Shows a folder in the desktop's file manager.
    std::function<void(const std::filesystem::path &)> openFolder;
};

// The "Chamadas" window: the calls of the store, filtered as the user types,
// newest first or in the order of a column, a page at a time as the list
// scrolls; the calls that end meanwhile; the chosen call's recording played,
// its folder opened; the list exported as CSV. Not modal: the main window
// goes on logging.
class CallBrowser final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CallBrowser)

public:
    // How long the list waits after a keystroke in a filter before it asks
    // the store again: long enough to gather keys that come faster than
    // anyone types (a held key repeating, a paste), short enough that a
    // number's matches show within 150 ms of the last key. A person's keys
    // each start a search; the searcher drops those a newer key made stale.
    static constexpr int kFilterDelayMs = 30;

    explicit CallBrowser(BrowserSetup setup, QWidget *parent = nullptr);
    ~CallBrowser() override;

    // A call the store has just kept (the window's writer reports it).
    void addStoredCall(const calls::StoredCall &call, bool isNew);
    // The filter the controls show now.
    calls::CallFilter filterShown() const;
    // The list answers the filter shown: no keystroke waits for its delay,
    // no search is under way.
    bool settled() const;

signals:
    // An export ended: what the browser told the user.
    void exportEnded(const QString &message);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *makeFilters();
    void fitColumns();
    // Puts each column added since the state was saved (its key not among
    // those `known`) where it belongs.
    void placeColumns(const QMap<QString, bool> &known);
    // Shows and hides the columns as the state has them.
    void showColumns(const QMap<QString, bool> &shown);
    QMap<QString, bool> columnsShown() const;
    // The columns to show and hide, in a menu on the list's header.
    void chooseColumns(const QPoint &where);
    void showFilter(const calls::CallFilter &filter);
    void filterChanged();
    void applyFilter();
    void selectionChanged();
    void showCount(const QString &error);
    void exportList();
    void openRecordingFolder();
    void saveState() const;

    const BrowserSetup setup_;
    CallTableModel *model_;
    QCheckBox *fromOn_;
    QDateTimeEdit *from_;
    QCheckBox *toOn_;
    QDateTimeEdit *to_;
    QLineEdit *number_;
    QSpinBox *port_;
    QComboBox *direction_;
    QCheckBox *answeredOnly_;
    QTableView *list_;
    QLabel *status_;
    RecordingPlayer *player_;
    QPushButton *exportButton_;
    QPushButton *folderButton_;
    QTimer *filterDelay_;

    std::atomic<bool> stopExport_ = false;
    std::thread exporter_;
};
