// SPDX-License-Identifier: Apache-2.0
#include "statisticswindow.h"

#include "format/signalling.h"

#include "callstore/csvrows.h"
#include "outputfile/replacementfile.h"
#include "trafficstats/figurecolumns.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>

namespace {

// The Okabe–Ito colours, which colour-blind readers tell apart, one per
// outcome in the order of traffic::kOutcomes.
const QColor kOutcomeColours[] = {
    QColor(0x00, 0x9E, 0x73), QColor(0xE6, 0x9F, 0x00), QColor(0xCC, 0x79, 0xA7),
    QColor(0xD5, 0x5E, 0x00), QColor(0x56, 0xB4, 0xE9), QColor(0x00, 0x72, 0xB2),
    QColor(0xF0, 0xE4, 0x42), QColor(0x00, 0x00, 0x00),
};
// Named colours for series that are not outcomes. They repeat entries of the list above, so these
// charts stay within the same palette.
const QColor kBlue(0x00, 0x72, 0xB2);
const QColor kVermillion(0xD5, 0x5E, 0x00);
const QColor kGreen(0x00, 0x9E, 0x73);

// A moment read back quickly after a call is stored, as a busy trunk
// stores several a second.
constexpr int kRefreshDelay = 1000;

// Fixed to Brazilian Portuguese, whatever the system's settings, so that numbers match the
// window's Portuguese texts.
QLocale brazil()
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil);
}

// A fixed count of decimals with the locale's separators: 1234.5 with one decimal becomes 1.234,5.
QString number(double value, int decimals)
{
    return brazil().toString(value, 'f', decimals);
}

// The share is a fraction: 0.123 becomes 12,3 %. The dash keeps a share that does not exist apart
// from a real 0,0 %.
QString percent(const std::optional<double> &share)
{
    return share ? number(*share * 100, 1) + QStringLiteral(" %") : QStringLiteral("—");
}

// calls::Time counts microseconds since the epoch and QDateTime takes milliseconds, hence the
// division. The result is in the computer's local time zone.
QDateTime localTime(calls::Time time)
{
    return QDateTime::fromMSecsSinceEpoch(time / 1000);
}

// Quarter hours and hours need the time of day, days just the date. A week leaves the switch and
// is named by the date its period starts on.
QString periodText(const traffic::Period &period, traffic::PeriodLength by)
{
    const QDateTime start = localTime(period.start);
    switch (by) {
    case traffic::PeriodLength::QuarterHour:
    case traffic::PeriodLength::Hour:
        return start.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    case traffic::PeriodLength::Day:
        return start.toString(QStringLiteral("dd/MM/yyyy"));
    case traffic::PeriodLength::Week:
        break;
    }
    return QStringLiteral("semana de ") + start.toString(QStringLiteral("dd/MM/yyyy"));
}

// Goes the opposite way to localTime: local midnight in milliseconds, times 1000 for the
// microseconds of calls::Time. Both use the local zone, so a chosen date means the user's own day
// and not the UTC one.
calls::Time localMidnight(const QDate &date)
{
    return QDateTime(date, QTime(0, 0)).toMSecsSinceEpoch() * 1000;
}

// With several sites in the list a board number alone would not say which trunk is meant, so the
// site goes in front.
QString trunkText(const calls::TrafficTrunk &trunk, bool severalSites)
{
    const QString board = QStringLiteral("Placa %1").arg(trunk.board);
    return severalSites ? QString::fromStdString(trunk.site) + QStringLiteral(" — ") + board
                        : board;
}

// The table's columns: each one's title and text.
struct TableColumn
{
    const char *title;
    // A plain function pointer, so the lambdas in kTableColumns can capture nothing: all they show
    // has to come from the figures passed in.
    QString (*text)(const traffic::Figures &);
};

QString optionalText(const std::optional<double> &value, int decimals)
{
    return value ? number(*value, decimals) : QStringLiteral("—");
}

// showTable walks this list once for the headings and once per row for the cells, so a new column
// needs just one entry here. The order is the one on screen, after the period and before the
// outcome counts.
const TableColumn kTableColumns[] = {
    {"Tomadas", [](const traffic::Figures &f) { return QString::number(f.seizures); }},
    {"Atendidas", [](const traffic::Figures &f) { return QString::number(f.answered()); }},
    {"ASR", [](const traffic::Figures &f) { return percent(f.asr()); }},
    {"NER", [](const traffic::Figures &f) { return percent(f.ner()); }},
    {"ACD (s)", [](const traffic::Figures &f) { return optionalText(f.acd(), 1); }},
    {"Minutos", [](const traffic::Figures &f) { return number(f.conversation / 60, 1); }},
    {"Erlangs", [](const traffic::Figures &f) { return number(f.erlangs(), 2); }},
    {"Pico",
     [](const traffic::Figures &f) {
         return f.peak ? QString::number(*f.peak) : QStringLiteral("—");
     }},
    {"Hora de pico",
     [](const traffic::Figures &f) {
         return f.busyHour ? localTime(f.busyHour->start).toString(QStringLiteral("dd/MM HH:mm"))
                           : QStringLiteral("—");
     }},
    {"Erl no pico",
     [](const traffic::Figures &f) {
         return f.busyHour ? number(f.busyHour->erlangs, 2) : QStringLiteral("—");
     }},
    {"Bloqueio", [](const traffic::Figures &f) { return percent(f.blocking()); }},
    {"Canais p/ 1 %",
     [](const traffic::Figures &f) {
         // The argument is a fraction: 0.01 is a blocking of 1 %, and 0.001 in the next column is
         // 0,1 %. The result may be missing, hence the dash.
         const auto n = f.channelsForBlocking(0.01);
         return n ? QString::number(*n) : QStringLiteral("—");
     }},
    {"Canais p/ 0,1 %",
     [](const traffic::Figures &f) {
         const auto n = f.channelsForBlocking(0.001);
         return n ? QString::number(*n) : QStringLiteral("—");
     }},
};

} // namespace

// The order of the steps matters. The starting dates and period are set before the signals are
// connected, so they cause no refresh while reader_ is still null; the reader is made next, and
// only then does the first refresh run. The widgets are children of the window, so Qt deletes them
// with it.
StatisticsWindow::StatisticsWindow(std::filesystem::path store, QWidget *parent)
    : QWidget(parent, Qt::Window), from_(new QDateEdit(this)), to_(new QDateEdit(this)),
      by_(new QComboBox(this)), trunk_(new QComboBox(this)),
      export_(new QPushButton(QStringLiteral("E&xportar CSV…"), this)), status_(new QLabel(this)),
      sizing_(new QLabel(this)), calls_(new TrafficChart(this)), erlangs_(new TrafficChart(this)),
      shares_(new TrafficChart(this)), daily_(new TrafficChart(this)),
      table_(new QTableWidget(this)), later_(new QTimer(this))
{
    setWindowTitle(QStringLiteral("Estatísticas"));
    // Object names let findChild reach the controls from outside, so a changed name breaks any
    // lookup that uses it.
    from_->setObjectName(QStringLiteral("from"));
    to_->setObjectName(QStringLiteral("to"));
    by_->setObjectName(QStringLiteral("by"));
    trunk_->setObjectName(QStringLiteral("trunk"));
    sizing_->setObjectName(QStringLiteral("sizing"));
    table_->setObjectName(QStringLiteral("figures"));
    calls_->setObjectName(QStringLiteral("callsChart"));
    erlangs_->setObjectName(QStringLiteral("erlangsChart"));
    shares_->setObjectName(QStringLiteral("sharesChart"));
    daily_->setObjectName(QStringLiteral("dailyChart"));
    resize(980, 760);
    const QDate today = QDate::currentDate();
    for (QDateEdit *date : {from_, to_}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    // Six days back and today itself: seven days in all.
    from_->setDate(today.addDays(-6));
    to_->setDate(today);
    // Each item carries its enum value as data, which refresh and showTable cast back, so the
    // texts can change freely.
    by_->addItem(QStringLiteral("15 minutos"),
                 static_cast<int>(traffic::PeriodLength::QuarterHour));
    by_->addItem(QStringLiteral("Hora"), static_cast<int>(traffic::PeriodLength::Hour));
    by_->addItem(QStringLiteral("Dia"), static_cast<int>(traffic::PeriodLength::Day));
    by_->addItem(QStringLiteral("Semana"), static_cast<int>(traffic::PeriodLength::Week));
    // Index 2 is "Dia"; it has to follow if the items above are reordered.
    by_->setCurrentIndex(2);
    // The entry for all trunks has no data and stays at index 0. Both refresh and showTrunks rely
    // on that place.
    trunk_->addItem(QStringLiteral("Todos os troncos"));
    trunk_->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    auto *filters = new QHBoxLayout;
    // The buddy makes the letter after & in the label move the focus to its control. The row fills
    // from the left in the order of the calls.
    const auto labelled = [&](const QString &text, QWidget *control) {
        auto *label = new QLabel(text, this);
        label->setBuddy(control);
        filters->addWidget(label);
        filters->addWidget(control);
    };
    labelled(QStringLiteral("&De"), from_);
    labelled(QStringLiteral("&Até"), to_);
    labelled(QStringLiteral("&Por"), by_);
    labelled(QStringLiteral("&Tronco"), trunk_);
    filters->addStretch();
    filters->addWidget(export_);

    auto *charts = new QGridLayout;
    charts->addWidget(calls_, 0, 0);
    charts->addWidget(erlangs_, 0, 1);
    charts->addWidget(shares_, 1, 0);
    charts->addWidget(daily_, 1, 1);

    sizing_->setWordWrap(true);
    sizing_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setAccessibleName(QStringLiteral("Números por período"));
    table_->verticalHeader()->setVisible(false);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(status_);
    layout->addWidget(sizing_);
    layout->addLayout(charts, 3);
    layout->addWidget(table_, 2);

    // One timeout per start; callStored starts it again for later calls.
    later_->setSingleShot(true);
    later_->setInterval(kRefreshDelay);
    connect(later_, &QTimer::timeout, this, &StatisticsWindow::refresh);
    connect(from_, &QDateEdit::dateChanged, this, &StatisticsWindow::refresh);
    connect(to_, &QDateEdit::dateChanged, this, &StatisticsWindow::refresh);
    connect(by_, &QComboBox::currentIndexChanged, this, &StatisticsWindow::refresh);
    // The signal activated comes only from a choice by the user. showTrunks rebuilds this list
    // with each good answer, and currentIndexChanged would turn that rebuilding into another read.
    connect(trunk_, &QComboBox::activated, this, &StatisticsWindow::refresh);
    connect(export_, &QPushButton::clicked, this, &StatisticsWindow::exportList);

    // The callback runs on the reader's thread, where widgets must not be touched, so it only
    // posts the answer to the window's thread.
    reader_ = std::make_unique<TrafficReader>(std::move(store),
                                              [this](std::uint64_t ticket, TrafficAnswer answer) {
                                                  // Queued, so the ticket is compared on the window's
                                                  // thread, the one on which refresh raises it, and
                                                  // needs no lock. If the user asks twice in a row,
                                                  // the answer with ticket 1 finds ticket_ at 2 and is
                                                  // dropped. With the window as context, Qt discards
                                                  // calls still queued when it is destroyed.
                                                  QMetaObject::invokeMethod(
                                                      this,
                                                      [this, ticket, answer = std::move(answer)] {
                                                          if (ticket == ticket_)
                                                              showAnswer(answer);
                                                      },
                                                      Qt::QueuedConnection);
                                              });
    refresh();
}

StatisticsWindow::~StatisticsWindow()
{
    // The reader's thread may be handing over figures: it goes first.
    reader_.reset();
}

void StatisticsWindow::callStored()
{
    // A timer already running is left alone rather than restarted. On a busy trunk restarting
    // would push the refresh back with each call; this way it comes one delay after the first, and
    // the read includes calls stored meanwhile.
    if (!later_->isActive())
        later_->start();
}

// Turns the controls into one request for the reader; the figures arrive later in showAnswer. The
// new ticket makes answers still on their way outdated.
void StatisticsWindow::refresh()
{
    TrafficRequest request;
    // Dates chosen the wrong way round are swapped, not refused.
    const QDate last = std::max(from_->date(), to_->date());
    request.from = localMidnight(std::min(from_->date(), to_->date()));
    // The end is the midnight after the last day, so that day counts in full: the 1st to the 7th
    // ends where the 8th begins. Stepping by calendar day also covers a day of 23 or 25 hours at a
    // clock change.
    request.to = localMidnight(last.addDays(1));
    request.by = static_cast<traffic::PeriodLength>(by_->currentData().toInt());
    // At index 0 the request keeps no trunk, which asks for all of them. Otherwise the item's data
    // is the pair stored by showTrunks: the site, then the board as text.
    if (trunk_->currentIndex() > 0) {
        const QStringList key = trunk_->currentData().toStringList();
        request.trunk = calls::TrafficTrunk{key.value(0).toStdString(), key.value(1).toInt()};
    }
    status_->setText(QStringLiteral("Lendo as estatísticas…"));
    reader_->read(++ticket_, request);
    shownTrunk_ = request.trunk;
}

// Reached only with the answer to the newest ticket. Trunk list, charts and table are all filled
// from that one answer, so they agree with each other.
void StatisticsWindow::showAnswer(const TrafficAnswer &answer)
{
    // After a failure the trunk list, charts and table keep what they showed, and the status line
    // gives the reason. The signal is emitted here too, so that a listener learns that the read
    // has ended.
    if (!answer.error.empty()) {
        status_->setText(QStringLiteral("Não foi possível ler as estatísticas: %1")
                             .arg(QString::fromStdString(answer.error)));
        emit figuresShown();
        return;
    }
    showTrunks(answer.trunks);
    showCharts(answer);
    showTable(answer);
    // Summed over the days, so the total does not depend on the period length chosen for the
    // table.
    std::int64_t seizures = 0;
    for (const traffic::Figures &day : answer.days)
        seizures += day.seizures;
    status_->setText(seizures == 0 ? QStringLiteral("Nenhuma chamada no período.")
                                   : QStringLiteral("%1 tomadas no período.").arg(seizures));
    emit figuresShown();
}

void StatisticsWindow::showTrunks(const std::vector<calls::TrafficTrunk> &trunks)
{
    // Read before the list is emptied, since removing the chosen item changes the current one.
    const QVariant chosen = trunk_->currentData();
    bool severalSites = false;
    // An empty list never gets to front(), as the loop body does not run. Comparing with the first
    // site is enough: if none differs from it, there is only one.
    for (const calls::TrafficTrunk &trunk : trunks)
        severalSites = severalSites || trunk.site != trunks.front().site;
    // Item 0, all trunks, stays. Each removal moves the next item up to index 1.
    while (trunk_->count() > 1)
        trunk_->removeItem(1);
    for (const calls::TrafficTrunk &trunk : trunks)
        trunk_->addItem(
            trunkText(trunk, severalSites),
            QStringList{QString::fromStdString(trunk.site), QString::number(trunk.board)});
    // findData gives -1 for a trunk that is not in the new list, and the choice then falls to the
    // first entry.
    const int again = trunk_->findData(chosen);
    trunk_->setCurrentIndex(again > 0 ? again : 0);
}

void StatisticsWindow::showCharts(const TrafficAnswer &answer)
{
    // The two hourly charts share these labels, so each of their series needs one value per hour,
    // in the same order.
    QStringList hours;
    for (const traffic::Figures &hour : answer.hours)
        hours << localTime(hour.period.start).toString(QStringLiteral("dd/MM HH'h'"));

    TrafficChart::Content calls;
    calls.title = QStringLiteral("Chamadas por hora, por resultado");
    calls.categories = hours;
    // One series per outcome, stacked in the order of kOutcomes. The same index picks the colour,
    // so a new outcome needs its colour at the same place in kOutcomeColours.
    for (std::size_t i = 0; i < traffic::kOutcomes.size(); ++i) {
        TrafficChart::Series series{
            QString::fromUtf8(outcomeText(traffic::kOutcomes[i])), kOutcomeColours[i], {}};
        for (const traffic::Figures &hour : answer.hours)
            series.values.push_back(static_cast<double>(hour.outcomes[traffic::kOutcomes[i]]));
        calls.bars.push_back(std::move(series));
    }
    calls_->setContent(std::move(calls));

    TrafficChart::Content erlangs;
    erlangs.title = QStringLiteral("Erlangs por hora");
    erlangs.categories = hours;
    erlangs.bars.push_back({QStringLiteral("Erlangs"), kBlue, {}});
    erlangs.line = TrafficChart::Series{QStringLiteral("Canais"), kVermillion, {}};
    erlangs.markName = QStringLiteral("Hora de pico");
    erlangs.decimals = 2;
    for (const traffic::Figures &hour : answer.hours) {
        erlangs.bars.front().values.push_back(hour.erlangs());
        erlangs.line->values.push_back(hour.channels);
        // An hour is marked when it overlaps some day's busy hour, which need not start on the
        // full hour: 10:15 to 11:15 marks both 10h and 11h. The comparisons are strict, so 10:00
        // to 11:00 marks 10h alone. Days without calls mark nothing.
        bool busy = false;
        for (const traffic::Figures &day : answer.days)
            busy = busy || (day.busyHour && day.seizures > 0 &&
                            hour.period.start < day.busyHour->start + calls::seconds(3600) &&
                            hour.period.end > day.busyHour->start);
        erlangs.marked.push_back(busy);
    }
    erlangs_->setContent(std::move(erlangs));

    traffic::OutcomeCounts totals;
    std::int64_t seizures = 0;
    for (const traffic::Figures &day : answer.days) {
        totals.add(day.outcomes);
        seizures += day.seizures;
    }
    TrafficChart::Content shares;
    shares.title = QStringLiteral("Resultados no período (%)");
    shares.bars.push_back({QStringLiteral("%"), kBlue, {}});
    shares.decimals = 1;
    for (std::size_t i = 0; i < traffic::kOutcomes.size(); ++i) {
        shares.categories << QString::fromUtf8(outcomeText(traffic::kOutcomes[i]));
        // Without calls each share is 0, which avoids dividing by zero; otherwise 3 of 12 seizures
        // give 25,0.
        shares.bars.front().values.push_back(
            seizures > 0 ? 100.0 * static_cast<double>(totals[traffic::kOutcomes[i]]) /
                               static_cast<double>(seizures)
                         : 0.0);
        // The chart has a single series, so its bars take their colours per category and match the
        // outcomes in the hourly chart.
        shares.categoryColours.push_back(kOutcomeColours[i]);
    }
    shares_->setContent(std::move(shares));

    TrafficChart::Content daily;
    daily.title = QStringLiteral("ASR e ACD por dia");
    daily.bars.push_back({QStringLiteral("ASR (%)"), kGreen, {}});
    daily.line = TrafficChart::Series{QStringLiteral("ACD (s, à direita)"), kBlue, {}};
    // ASR is a percentage and ACD a number of seconds, so one axis could not serve both.
    daily.lineHasOwnScale = true;
    daily.decimals = 1;
    daily.lineDecimals = 1;
    for (const traffic::Figures &day : answer.days) {
        daily.categories << localTime(day.period.start).toString(QStringLiteral("dd/MM"));
        // The chart needs a value for each day, so a day without an ASR or ACD is drawn as 0.
        daily.bars.front().values.push_back(day.asr().value_or(0) * 100);
        daily.line->values.push_back(day.acd().value_or(0));
    }
    daily_->setContent(std::move(daily));

    // The sizing of the busiest day's busy hour, said plainly.
    const traffic::Figures *busiest = nullptr;
    // Only days with calls and a busy hour compete, so busiest->busyHour can be read without
    // another check. On a tie the earlier day stays.
    for (const traffic::Figures &day : answer.days)
        if (day.busyHour && day.seizures > 0 &&
            (!busiest || day.busyHour->erlangs > busiest->busyHour->erlangs))
            busiest = &day;
    // A single arg call fills all six places in one pass, so the percent sign within an inserted
    // text is not taken for a place. Without a busiest day the label is emptied, which removes the
    // last answer's sentence.
    sizing_->setText(
        !busiest ? QString()
                 : QStringLiteral("No horário de pico (%1): %2 Erl; %3 canais bloqueiam %4; "
                                  "%5 bastariam para 1 % e %6 para 0,1 %.")
                       .arg(localTime(busiest->busyHour->start)
                                .toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                            number(busiest->busyHour->erlangs, 1),
                            QString::number(busiest->channels), percent(busiest->blocking()),
                            QString::number(*busiest->channelsForBlocking(0.01)),
                            QString::number(*busiest->channelsForBlocking(0.001))));
}

void StatisticsWindow::showTable(const TrafficAnswer &answer)
{
    // The period length still belongs to this answer: changing it calls refresh, and the new
    // ticket shuts out answers to the old choice.
    const auto by = static_cast<traffic::PeriodLength>(by_->currentData().toInt());
    QStringList titles{QStringLiteral("Período")};
    for (const TableColumn &column : kTableColumns)
        titles << QString::fromUtf8(column.title);
    // Leaves out the first outcome, as the loop over the cells below does. Both must start at the
    // same index, or headings and counts no longer line up.
    for (std::size_t i = 1; i < traffic::kOutcomes.size(); ++i)
        titles << QString::fromUtf8(outcomeText(traffic::kOutcomes[i]));
    // Clearing also removes the headings, so they are set again afterwards, once the column count
    // is known.
    table_->clear();
    table_->setColumnCount(static_cast<int>(titles.size()));
    table_->setHorizontalHeaderLabels(titles);
    table_->setRowCount(static_cast<int>(answer.periods.size()));
    for (int row = 0; row < table_->rowCount(); ++row) {
        const traffic::Figures &figures = answer.periods[static_cast<std::size_t>(row)];
        int column = 0;
        // Fills the row from left to right, moving column on with each call, so the calls must
        // follow the order of the titles. The table takes ownership of the item. Only the first
        // column, the period, keeps the default alignment.
        const auto put = [&](const QString &text) {
            auto *item = new QTableWidgetItem(text);
            if (column > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table_->setItem(row, column++, item);
        };
        put(periodText(figures.period, by));
        for (const TableColumn &tableColumn : kTableColumns)
            put(tableColumn.text(figures));
        for (std::size_t i = 1; i < traffic::kOutcomes.size(); ++i)
            put(QString::number(figures.outcomes[traffic::kOutcomes[i]]));
    }
    table_->resizeColumnsToContents();
    // Kept for exportTo, which writes the figures themselves and not the rounded texts of the
    // cells.
    shownPeriods_ = answer.periods;
}

QString StatisticsWindow::exportTo(const std::filesystem::path &file) const
{
    std::string text = calls::figuresCsvHeader() + "\r\n";
    // With all trunks chosen there is no site or board to name, so each line gets an empty site
    // and no board.
    for (const traffic::Figures &figures : shownPeriods_)
        text += calls::figuresCsvLine(
                    {shownTrunk_ ? shownTrunk_->site : std::string(),
                     shownTrunk_ ? std::optional(shownTrunk_->board) : std::nullopt, figures}) +
                "\r\n";
    // Each step runs only if the one before gave 0, so commit is not reached after a failed write
    // or flush. The first error is the one reported, as the system's text for its number.
    outputfile::ReplacementFile out(file);
    int error = out.open();
    if (error == 0)
        error = out.write(text);
    if (error == 0)
        error = out.flush();
    if (error == 0)
        error = out.commit();
    return error == 0 ? QString() : QString::fromLocal8Bit(std::strerror(error));
}

void StatisticsWindow::exportList()
{
    QFileDialog dialog(this, QStringLiteral("Exportar CSV"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("CSV (UTF-8) (*.csv)"));
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(QStringLiteral("Estatisticas.csv"));
    // Cancelling leaves the status line as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString name = dialog.selectedFiles().front();
    const QString error = exportTo(name.toStdString());
    // Both texts go into one arg call, so a file name that contains %2 is not mistaken for the
    // place of the error.
    status_->setText(
        error.isEmpty() ? QStringLiteral("Estatísticas exportadas para %1").arg(name)
                        : QStringLiteral("Não foi possível exportar para %1: %2").arg(name, error));
}
