// SPDX-License-Identifier: Apache-2.0
#include "trunkswindow.h"

#include "channeltablemodel.h"
#include "trunktexts.h"

#include <QDateTime>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(250);

QString localText(calls::Time time)
{
    return QDateTime::fromMSecsSinceEpoch(time / 1000)
        .toLocalTime()
        .toString(QStringLiteral("dd/MM HH:mm:ss"));
}

QString spanName(int span)
{
    return span == 1 ? QStringLiteral("Sentido rede → PABX")
                     : QStringLiteral("Sentido PABX → rede");
}

} // namespace

BoardPage::BoardPage(const LiveTrunks &trunks, int board, std::function<calls::Time()> clock,
                     QWidget *parent)
    : QWidget(parent), trunks_(trunks), board_(board), clock_(std::move(clock)),
      span1_(new QLabel(this)), span2_(new QLabel(this)), channels_(new QTableView(this)),
      model_(new ChannelTableModel(trunks, board, clock_, this)), eventsTitle_(new QLabel(this)),
      events_(new QListWidget(this)), alarms_(new QTableWidget(0, 5, this))
{
    for (QLabel *label : {span1_, span2_}) {
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
    }
    channels_->setModel(model_);
    channels_->setSelectionBehavior(QAbstractItemView::SelectRows);
    channels_->setSelectionMode(QAbstractItemView::SingleSelection);
    channels_->verticalHeader()->hide();
    channels_->verticalHeader()->setDefaultSectionSize(18);
    channels_->horizontalHeader()->setStretchLastSection(true);
    for (const auto &[column, width] :
         {std::pair{ChannelTableModel::Channel, 46}, std::pair{ChannelTableModel::State, 180},
          std::pair{ChannelTableModel::Direction, 62}, std::pair{ChannelTableModel::Calling, 100},
          std::pair{ChannelTableModel::Dialled, 100}, std::pair{ChannelTableModel::Digits, 110}})
        channels_->setColumnWidth(column, width);
    channels_->setAccessibleName(QStringLiteral("Canais da placa %1").arg(board));
    connect(channels_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        eventsSeen_ = 0;
        showEvents();
    });
    eventsTitle_->setText(QStringLiteral("Eventos do canal: escolha um canal"));
    eventsTitle_->setBuddy(events_);
    events_->setAccessibleName(QStringLiteral("Eventos da chamada do canal escolhido"));
    alarms_->setHorizontalHeaderLabels({QStringLiteral("Sentido"), QStringLiteral("Alarme"),
                                        QStringLiteral("Início"), QStringLiteral("Fim"),
                                        QStringLiteral("Duração")});
    alarms_->verticalHeader()->hide();
    alarms_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    alarms_->horizontalHeader()->setStretchLastSection(true);
    alarms_->setWordWrap(false);
    alarms_->setAccessibleName(QStringLiteral("Alarmes da placa %1").arg(board));

    auto *side = new QWidget(this);
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(eventsTitle_);
    sideLayout->addWidget(events_, 3);
    auto *alarmsTitle = new QLabel(QStringLiteral("Alarmes desde o início:"), side);
    alarmsTitle->setBuddy(alarms_);
    sideLayout->addWidget(alarmsTitle);
    sideLayout->addWidget(alarms_, 2);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(channels_);
    splitter->addWidget(side);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setSizes({700, 520});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(span1_);
    layout->addWidget(span2_);
    layout->addWidget(splitter, 1);
    refresh();
}

void BoardPage::refresh()
{
    model_->refresh();
    const livestate::Trunk *trunk = model_->trunk();
    const std::uint64_t spans = trunk ? trunk->span(1).version + trunk->span(2).version : 0;
    if (spans != spansSeen_ || !trunk) {
        spansSeen_ = spans;
        for (int number = 1; number <= livestate::kSpans; ++number)
            span(number)->setText(
                spanName(number) + ": " +
                (trunk ? spanText(trunk->span(number)) : QStringLiteral("ainda não ouvido")));
        showAlarms();
    } else {
        // The open intervals' durations go on.
        for (int row = 0; row < alarms_->rowCount(); ++row)
            if (alarms_->item(row, 3)->text().isEmpty() && trunk)
                alarms_->item(row, 4)->setText(elapsedText(
                    clock_() -
                    trunk->intervals()[static_cast<std::size_t>(alarms_->rowCount() - 1 - row)]
                        .start));
    }
    showEvents();
}

void BoardPage::showEvents()
{
    const QModelIndex current = channels_->currentIndex();
    const livestate::Trunk *trunk = model_->trunk();
    if (!current.isValid() || !trunk) {
        if (!current.isValid())
            events_->clear();
        return;
    }
    const int number = current.row() + 1;
    const livestate::Channel &channel = trunk->channel(number);
    if (channel.version == eventsSeen_)
        return;
    eventsSeen_ = channel.version;
    eventsTitle_->setText(QStringLiteral("Eventos da chamada do canal %1:").arg(number));
    events_->clear();
    for (const livestate::ChannelEvent &event : channel.events)
        events_->addItem(QDateTime::fromMSecsSinceEpoch(event.time / 1000)
                             .toLocalTime()
                             .toString(QStringLiteral("HH:mm:ss.zzz")) +
                         "  " + eventText(event));
    events_->scrollToBottom();
}

void BoardPage::showAlarms()
{
    const livestate::Trunk *trunk = model_->trunk();
    const auto &intervals = trunk ? trunk->intervals() : std::deque<livestate::AlarmInterval>();
    alarms_->setRowCount(static_cast<int>(intervals.size()));
    // Newest first.
    for (std::size_t i = 0; i < intervals.size(); ++i) {
        const livestate::AlarmInterval &interval = intervals[intervals.size() - 1 - i];
        const int row = static_cast<int>(i);
        const QString texts[] = {interval.span == 1 ? QStringLiteral("rede → PABX")
                                                    : QStringLiteral("PABX → rede"),
                                 alarmWord(interval.kind), localText(interval.start),
                                 interval.end ? localText(*interval.end) : QString(),
                                 elapsedText(interval.end.value_or(clock_()) - interval.start)};
        for (int column = 0; column < 5; ++column)
            alarms_->setItem(row, column, new QTableWidgetItem(texts[column]));
    }
    alarms_->resizeColumnsToContents();
}

TrunksWindow::TrunksWindow(const LiveTrunks &trunks, std::function<calls::Time()> clock,
                           QWidget *parent)
    : QWidget(parent, Qt::Window), trunks_(trunks), clock_(std::move(clock)),
      tabs_(new QTabWidget(this)), redraw_(new QTimer(this))
{
    setWindowTitle(QStringLiteral("Troncos"));
    resize(1240, 700);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    redraw_->setInterval(kRedrawInterval);
    connect(redraw_, &QTimer::timeout, this, &TrunksWindow::refresh);
    refresh();
}

TrunksWindow::~TrunksWindow() = default;

BoardPage *TrunksWindow::page(int board) const
{
    const auto found = pages_.find(board);
    return found == pages_.end() ? nullptr : found->second;
}

void TrunksWindow::refresh()
{
    for (const auto &[board, trunk] : trunks_.trunks()) {
        if (pages_.contains(board))
            continue;
        auto *page = new BoardPage(trunks_, board, clock_, tabs_);
        pages_[board] = page;
        tabs_->insertTab(static_cast<int>(std::distance(pages_.begin(), pages_.find(board))), page,
                         QString::fromStdString(trunk.name()));
    }
    for (const auto &[board, page] : pages_)
        page->refresh();
}

void TrunksWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refresh();
    redraw_->start();
}

void TrunksWindow::hideEvent(QHideEvent *event)
{
    redraw_->stop();
    QWidget::hideEvent(event);
}
