// SPDX-License-Identifier: Apache-2.0
#include "callbrowser.h"

#include "browserstate.h"
#include "calltablemodel.h"
#include "recordingplayer.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

calls::Time timeOf(const QDateTime &moment)
{
    // Counted from the epoch in UTC, so the result does not depend on the time zone the moment is
    // shown in.
    return calls::milliseconds(moment.toMSecsSinceEpoch());
}

QDateTime momentOf(calls::Time time)
{
    // Dividing one duration by another gives a plain count, here of whole milliseconds.
    return QDateTime::fromMSecsSinceEpoch(time / calls::milliseconds(1)).toLocalTime();
}

QDateTime startOfToday()
{
    // The first moment that exists on the day, which a clock change can make later than 00:00.
    return QDate::currentDate().startOfDay();
}

// The name filters of the export's file dialog, by encoding.
const QString kWindows1252Csv = QStringLiteral("CSV em Windows-1252 (*.csv)");
// exportList finds the encoding by comparing the chosen name filter with this text, so the two
// filters must differ.
const QString kUtf8Csv = QStringLiteral("CSV em UTF-8 (*.csv)");

} // namespace

// Builds the widgets, connects them, and only then restores the saved state, which needs both the
// filter's widgets and the list's header. The parameter is moved into setup_, so everything after
// that must read setup_ instead.
CallBrowser::CallBrowser(BrowserSetup setup, QWidget *parent)
    : QWidget(parent, Qt::Window), setup_(std::move(setup)),
      model_(new CallTableModel(setup_.store, this)), list_(new QTableView(this)),
      status_(new QLabel(this)),
      player_(new RecordingPlayer(setup_.store, setup_.recordings, this)),
      exportButton_(new QPushButton(QStringLiteral("E&xportar CSV…"), this)),
      folderButton_(new QPushButton(QStringLiteral("A&brir pasta"), this)),
      filterDelay_(new QTimer(this))
{
    setObjectName(QStringLiteral("CallBrowser"));
    setWindowTitle(QStringLiteral("Chamadas"));
    QWidget *filters = makeFilters();

    list_->setObjectName(QStringLiteral("calls"));
    list_->setAccessibleName(QStringLiteral("Chamadas"));
    list_->setModel(model_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list for the next widget instead of walking through its cells.
    list_->setTabKeyNavigation(false);
    list_->setWordWrap(false);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    list_->horizontalHeader()->setSectionsMovable(true);
    // Set before sorting is enabled below, because enabling it sorts at once by the header's
    // indicator. A restored header state replaces this default.
    list_->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
    list_->horizontalHeader()->setStretchLastSection(true);
    auto *listLabel = new QLabel(QStringLiteral("&Chamadas:"), this);
    listLabel->setBuddy(list_);

    status_->setObjectName(QStringLiteral("status"));
    status_->setTextFormat(Qt::PlainText);
    exportButton_->setObjectName(QStringLiteral("exportButton"));
    folderButton_->setObjectName(QStringLiteral("folderButton"));
    player_->setObjectName(QStringLiteral("player"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(status_, 1);
    buttons->addWidget(folderButton_);
    buttons->addWidget(exportButton_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(filters);
    layout->addWidget(listLabel);
    layout->addWidget(list_, 1);
    layout->addWidget(player_);
    layout->addLayout(buttons);

    filterDelay_->setSingleShot(true);
    filterDelay_->setInterval(kFilterDelayMs);
    connect(filterDelay_, &QTimer::timeout, this, &CallBrowser::applyFilter);
    connect(model_, &CallTableModel::searched, this, &CallBrowser::showCount);
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this] { showCount({}); });
    connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &CallBrowser::selectionChanged);
    // A model reset clears the current row without currentRowChanged, so the player and the folder
    // button have to be updated from here.
    connect(model_, &QAbstractItemModel::modelReset, this, &CallBrowser::selectionChanged);
    // A double click or Enter on a call.
    connect(list_, &QAbstractItemView::activated, player_, &RecordingPlayer::play);
    auto *space = new QShortcut(QKeySequence(Qt::Key_Space), list_);
    // Space acts only while the list itself has the focus, so elsewhere it still ticks check boxes
    // and presses buttons.
    space->setContext(Qt::WidgetShortcut);
    connect(space, &QShortcut::activated, player_, &RecordingPlayer::togglePlayback);
    // The recording's mark does not sort: its header gives the indicator back.
    connect(list_->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this](int section) {
                // Setting the indicator emits this signal again; the round ends there once the
                // section is one that sortColumnOf accepts.
                if (!sortColumnOf(static_cast<CallColumn>(section)))
                    list_->horizontalHeader()->setSortIndicator(model_->sortedColumn(),
                                                                model_->sortOrder());
            });
    connect(exportButton_, &QPushButton::clicked, this, &CallBrowser::exportList);
    connect(folderButton_, &QPushButton::clicked, this, &CallBrowser::openRecordingFolder);

    QHeaderView *header = list_->horizontalHeader();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, &CallBrowser::chooseColumns);

    const BrowserState state = readBrowserState(setup_.stateFile);
    if (state.geometry.isEmpty() || !restoreGeometry(state.geometry))
        resize(1250, 600);
    // Without a usable saved header, the widths are computed and every column with a set neighbour
    // is placed. With one, only the columns its saved keys do not name are moved, such as a column
    // added since the state was written.
    if (state.columns.isEmpty() || !header->restoreState(state.columns)) {
        fitColumns();
        placeColumns({});
    } else {
        placeColumns(state.columnsShown);
    }
    // Comes after restoreState(), which brings back hidden sections of its own, so the saved keys
    // have the last word.
    showColumns(state.columnsShown);
    // Sorting sets the model's order from the header, which asks for a
    // first page; the filter's page takes its place.
    list_->setSortingEnabled(true);
    showFilter(state.filter);
    applyFilter();
    // Brings the player and the folder button in line with the list before any selection signal
    // arrives.
    selectionChanged();
}

void CallBrowser::fitColumns()
{
    // Wide enough for their usual texts, before any call is listed.
    const std::pair<CallColumn, const char *> widest[] = {
        {CallColumn::Start, "00/00/0000 00:00:00"},
        {CallColumn::Trunk, "Placa 00"},
        {CallColumn::Port, "Porta 00"},
        {CallColumn::Channel, "Canal 0"},
        {CallColumn::Direction, "Entrante"},
        {CallColumn::CallingNumber, "000000000000"},
        {CallColumn::DialledNumber, "000000000000"},
        {CallColumn::Result, "Não atendida"},
        {CallColumn::BSignal, "Linha de Assinante Livre com Tarifação"},
        {CallColumn::Duration, "Duração 0"},
        {CallColumn::MeteringPulses, "Pulsos 0"},
    };
    // Two average characters and 8 pixels: with characters 7 pixels wide, 22 pixels are added to
    // the text's width.
    const int margin = 2 * fontMetrics().averageCharWidth() + 8;
    // A CallColumn's value is its logical section, so a width reaches its column wherever that
    // column stands. Columns not in the table keep the header's default width.
    for (const auto &[column, text] : widest)
        list_->horizontalHeader()->resizeSection(
            static_cast<int>(column),
            fontMetrics().horizontalAdvance(QString::fromUtf8(text)) + margin);
}

// Moves each column that known does not name to just after its neighbour from placedAfter. The
// columns it does name stay where the user left them.
void CallBrowser::placeColumns(const QMap<QString, bool> &known)
{
    QHeaderView *header = list_->horizontalHeader();
    for (int section = 0; section < kCallColumnCount; ++section) {
        const auto column = static_cast<CallColumn>(section);
        const auto after = placedAfter(column);
        if (!after || known.contains(columnKey(column)))
            continue;
        // Looked up afresh for each column, since every move shifts others. Taking a column out
        // from the left of its neighbour moves the neighbour back by one: from 5, to follow 2, the
        // target is 3; from 1, to follow 4, it is 4, as the neighbour slides to 3.
        const int from = header->visualIndex(section);
        const int to = header->visualIndex(static_cast<int>(*after));
        header->moveSection(from, from > to ? to + 1 : to);
    }
}

void CallBrowser::showColumns(const QMap<QString, bool> &shown)
{
    for (int section = 0; section < kCallColumnCount; ++section) {
        const auto column = static_cast<CallColumn>(section);
        list_->horizontalHeader()->setSectionHidden(
            section, !shown.value(columnKey(column), shownByDefault(column)));
    }
}

// Names every column, also those that show as their default has it, because placeColumns takes a
// missing key to mean a column the saved state does not know.
QMap<QString, bool> CallBrowser::columnsShown() const
{
    QMap<QString, bool> shown;
    for (int section = 0; section < kCallColumnCount; ++section)
        shown.insert(columnKey(static_cast<CallColumn>(section)),
                     !list_->horizontalHeader()->isSectionHidden(section));
    return shown;
}

void CallBrowser::chooseColumns(const QPoint &where)
{
    QHeaderView *header = list_->horizontalHeader();
    // popup() returns at once, so the menu must live on the heap; it deletes itself when closed.
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("columnsMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Worked out once as the menu opens, which is enough because choosing an entry closes it. With
    // two columns shown either can be unticked; with one, its entry is disabled.
    const bool severalShown = header->count() - header->hiddenSectionCount() > 1;
    // Goes by visual position, so the menu lists the columns in the order the header has them,
    // hidden ones included.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int section = header->logicalIndex(visual);
        QAction *action = menu->addAction(columnTitle(static_cast<CallColumn>(section)));
        action->setCheckable(true);
        action->setChecked(!header->isSectionHidden(section));
        // The last column shown stays.
        action->setEnabled(!action->isChecked() || severalShown);
        // Holds the logical section, which stays the same when the user moves columns.
        connect(action, &QAction::toggled, header,
                [header, section](bool shown) { header->setSectionHidden(section, !shown); });
    }
    menu->popup(header->mapToGlobal(where));
}

CallBrowser::~CallBrowser()
{
    // A window closed earlier has been saved by closeEvent already; this covers one destroyed
    // while still open.
    if (isVisible())
        saveState();
    // Raised before the join, so that the export is told to stop before this waits for it. The
    // join must happen here: the thread uses members of this object, and destroying a joinable
    // std::thread ends the program. An ending still queued to this object is dropped with it.
    stopExport_ = true;
    if (exporter_.joinable())
        exporter_.join();
}

// Creates the widgets that filterShown and showFilter work on, so it must run before either. Every
// control reports to filterChanged, so that a change in any of them leads to the same delayed
// search.
QWidget *CallBrowser::makeFilters()
{
    auto *box = new QWidget(this);
    fromOn_ = new QCheckBox(QStringLiteral("&De"), box);
    from_ = new QDateTimeEdit(startOfToday(), box);
    toOn_ = new QCheckBox(QStringLiteral("&Até"), box);
    // With the start of today as the other bound, ticking both boxes gives the whole of today.
    to_ = new QDateTimeEdit(startOfToday().addDays(1), box);
    number_ = new QLineEdit(box);
    port_ = new QSpinBox(box);
    direction_ = new QComboBox(box);
    answeredOnly_ = new QCheckBox(QStringLiteral("&Somente atendidas"), box);

    fromOn_->setObjectName(QStringLiteral("fromOn"));
    from_->setObjectName(QStringLiteral("from"));
    toOn_->setObjectName(QStringLiteral("toOn"));
    to_->setObjectName(QStringLiteral("to"));
    number_->setObjectName(QStringLiteral("number"));
    port_->setObjectName(QStringLiteral("port"));
    direction_->setObjectName(QStringLiteral("direction"));
    answeredOnly_->setObjectName(QStringLiteral("answeredOnly"));
    for (QDateTimeEdit *edit : {from_, to_}) {
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
        edit->setCalendarPopup(true);
        // Matches the boxes, which start unticked; their toggled signals enable the edits from
        // then on.
        edit->setEnabled(false);
    }
    from_->setAccessibleName(QStringLiteral("De"));
    to_->setAccessibleName(QStringLiteral("Até"));
    // The star lets the field be empty. readBrowserState holds a saved number to the same digits,
    // so showFilter puts nothing here that could not be typed.
    number_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), number_));
    number_->setPlaceholderText(QStringLiteral("parte do número de A ou de B"));
    port_->setRange(0, 9999);
    // Shown in place of the minimum, 0, which filterShown takes as no port filter.
    port_->setSpecialValueText(QStringLiteral("Todas"));
    // Has no data, so currentData() is invalid here and filterShown leaves the direction unset. It
    // must stay first, as showFilter chooses index 0 for a filter without a direction.
    direction_->addItem(QStringLiteral("Todas"));
    direction_->addItem(QStringLiteral("Entrante"), static_cast<int>(calls::Direction::Incoming));
    direction_->addItem(QStringLiteral("Sainte"), static_cast<int>(calls::Direction::Outgoing));

    auto *numberLabel = new QLabel(QStringLiteral("&Número:"), box);
    numberLabel->setBuddy(number_);
    auto *portLabel = new QLabel(QStringLiteral("P&orta:"), box);
    portLabel->setBuddy(port_);
    auto *directionLabel = new QLabel(QStringLiteral("Di&reção:"), box);
    directionLabel->setBuddy(direction_);

    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(fromOn_, 0, 0);
    grid->addWidget(from_, 0, 1);
    grid->addWidget(toOn_, 0, 2);
    grid->addWidget(to_, 0, 3);
    grid->addWidget(numberLabel, 0, 4);
    grid->addWidget(number_, 0, 5);
    grid->addWidget(portLabel, 1, 0);
    grid->addWidget(port_, 1, 1);
    grid->addWidget(directionLabel, 1, 2);
    grid->addWidget(direction_, 1, 3);
    grid->addWidget(answeredOnly_, 1, 4, 1, 2);
    grid->setColumnStretch(5, 1);

    connect(fromOn_, &QCheckBox::toggled, from_, &QWidget::setEnabled);
    connect(toOn_, &QCheckBox::toggled, to_, &QWidget::setEnabled);
    for (QCheckBox *check : {fromOn_, toOn_, answeredOnly_})
        connect(check, &QCheckBox::toggled, this, &CallBrowser::filterChanged);
    for (QDateTimeEdit *edit : {from_, to_})
        connect(edit, &QDateTimeEdit::dateTimeChanged, this, &CallBrowser::filterChanged);
    connect(number_, &QLineEdit::textChanged, this, &CallBrowser::filterChanged);
    connect(port_, &QSpinBox::valueChanged, this, &CallBrowser::filterChanged);
    connect(direction_, &QComboBox::currentIndexChanged, this, &CallBrowser::filterChanged);
    return box;
}

// Reads the filter from the widgets, both for a search and for the saved state. A bound whose box
// is unticked is left out, though its edit still holds a moment.
calls::CallFilter CallBrowser::filterShown() const
{
    calls::CallFilter filter;
    if (fromOn_->isChecked())
        filter.from = timeOf(from_->dateTime());
    if (toOn_->isChecked())
        filter.to = timeOf(to_->dateTime());
    filter.number = number_->text().toStdString();
    if (port_->value() > 0)
        filter.port = port_->value();
    if (const QVariant direction = direction_->currentData(); direction.isValid())
        filter.direction = static_cast<calls::Direction>(direction.toInt());
    filter.answeredOnly = answeredOnly_->isChecked();
    return filter;
}

// The reverse of filterShown. An absent bound only unticks its box, and the edit keeps the moment
// it had. Changes made here reach filterChanged like the user's own.
void CallBrowser::showFilter(const calls::CallFilter &filter)
{
    fromOn_->setChecked(filter.from.has_value());
    if (filter.from)
        from_->setDateTime(momentOf(*filter.from));
    toOn_->setChecked(filter.to.has_value());
    if (filter.to)
        to_->setDateTime(momentOf(*filter.to));
    number_->setText(QString::fromStdString(filter.number));
    port_->setValue(filter.port.value_or(0));
    direction_->setCurrentIndex(
        filter.direction ? direction_->findData(static_cast<int>(*filter.direction)) : 0);
    answeredOnly_->setChecked(filter.answeredOnly);
}

bool CallBrowser::settled() const
{
    // Both tests are needed: while the delay runs, the model has not yet been given the new
    // filter.
    return !filterDelay_->isActive() && !model_->searching();
}

void CallBrowser::filterChanged()
{
    // Starting a running timer begins its interval again, so a number typed quickly leads to one
    // search, kFilterDelayMs after the last key.
    filterDelay_->start();
}

void CallBrowser::applyFilter()
{
    // The constructor calls this directly after showFilter, which may have started the delay; left
    // running, it would search a second time for the same filter.
    filterDelay_->stop();
    status_->setText(QStringLiteral("Procurando…"));
    model_->setFilter(filterShown());
}

void CallBrowser::addStoredCall(const calls::StoredCall &call, bool isNew)
{
    model_->addStoredCall(call, isNew);
}

// Serves both a change of row and a model reset. Without a current row the call stays empty, which
// clears the player and disables the folder button.
void CallBrowser::selectionChanged()
{
    const QModelIndex current = list_->currentIndex();
    std::optional<calls::StoredCall> call;
    if (current.isValid())
        call = model_->callAt(current.row());
    player_->setCall(call);
    folderButton_->setEnabled(call && !call->call.recording.empty());
}

// An empty error means the rows can be counted; any other text is shown in place of the count.
void CallBrowser::showCount(const QString &error)
{
    if (!error.isEmpty()) {
        status_->setText(QStringLiteral("Não foi possível ler as chamadas: %1").arg(error));
        return;
    }
    // Rows inserted while a search runs also lead here; the text set by applyFilter then stays
    // until the search ends.
    if (model_->searching())
        return;
    // Counts only the rows fetched so far, so the note about scrolling marks a number that is not
    // yet the total.
    const int rows = model_->rowCount();
    const bool more = model_->canFetchMore({});
    status_->setText(rows == 1 ? QStringLiteral("1 chamada")
                               : QStringLiteral("%1 chamadas%2")
                                     .arg(rows)
                                     .arg(more ? QStringLiteral(" (mais ao rolar)") : QString()));
}

// Asks for the file on the window's thread, writes it on a thread of its own, and reports the
// result back on the window's thread.
void CallBrowser::exportList()
{
    // The thread stays joinable until its queued ending has joined it, so a second export cannot
    // start before then. Assigning to a joinable std::thread would end the program.
    if (exporter_.joinable())
        return;
    QFileDialog dialog(this, QStringLiteral("Exportar CSV"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({kWindows1252Csv, kUtf8Csv});
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.setDirectory(QString::fromStdString(setup_.recordings.string()));
    dialog.selectFile(QStringLiteral("Chamadas.csv"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const std::filesystem::path file = dialog.selectedFiles().front().toStdString();
    const CsvEncoding encoding =
        dialog.selectedNameFilter() == kUtf8Csv ? CsvEncoding::Utf8 : CsvEncoding::Windows1252;
    exportButton_->setEnabled(false);
    status_->setText(QStringLiteral("Exportando…"));
    stopExport_ = false;
    // The query is taken now, on the window's thread, and carried by value, as are the file and
    // the encoding. The store and the stop flag are reached through this object, so it must
    // outlive the thread.
    exporter_ = std::thread([this, file, encoding, query = model_->query()] {
        const ExportResult result = exportCalls(setup_.store, query, encoding, file, stopExport_);
        // Queued to the window's thread, because widgets may not be touched from the worker and a
        // thread cannot join itself.
        QMetaObject::invokeMethod(
            this,
            [this, result, file] {
                // The worker has only to return after queueing this, so the join barely waits.
                exporter_.join();
                exportButton_->setEnabled(true);
                const QString name = QString::fromStdString(file.string());
                // The name and the error go to arg() together, so a "%2" within the file's name is
                // not replaced by the error. A count holds no placeholder, so chaining is enough
                // in the other case.
                const QString message =
                    result.error.empty() ? QStringLiteral("%1 chamadas exportadas para %2")
                                               .arg(result.calls)
                                               .arg(name)
                                         : QStringLiteral("Não foi possível exportar para %1: %2")
                                               .arg(name, QString::fromStdString(result.error));
                status_->setText(message);
                emit exportEnded(message);
            },
            Qt::QueuedConnection);
    });
}

void CallBrowser::openRecordingFolder()
{
    const QModelIndex current = list_->currentIndex();
    // openFolder may be left unset, and the button then does nothing.
    if (!current.isValid() || !setup_.openFolder)
        return;
    const std::string &recording = model_->callAt(current.row()).call.recording;
    // The recording's path is joined to the recordings folder and its last part dropped: "a/b.wav"
    // opens the folder "a" within it.
    if (!recording.empty())
        setup_.openFolder((setup_.recordings / recording).parent_path());
}

void CallBrowser::closeEvent(QCloseEvent *event)
{
    saveState();
    // Closing by itself only hides the window, so the player is told to give up its call.
    player_->setCall(std::nullopt);
    QWidget::closeEvent(event);
}

// Saves the filter the widgets show, even if its delayed search has not run yet.
void CallBrowser::saveState() const
{
    writeBrowserState(setup_.stateFile, {saveGeometry(), list_->horizontalHeader()->saveState(),
                                         columnsShown(), filterShown()});
}
