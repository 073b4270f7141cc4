// SPDX-License-Identifier: Apache-2.0
#include "logpane.h"

#include "logpaneaccessible.h"
#include "panetextlayout.h"

#include <QAccessible>
#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTextLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

using panetext::rowLine;
using panetext::toInt;
using panetext::toUnicode;

// Blank pixels between the frame and the text.
constexpr int kMargin = 2;
// Laid-out lines kept for reuse: many screens' worth, so painting and moving
// through the view seldom lay a line out twice, while memory stays bounded.
constexpr std::size_t kLayoutCacheLines = 1024;
// A wheel notch, in eighths of a degree.
constexpr int kWheelNotch = 120;

} // namespace

LogPane::LogPane(QWidget *parent) : QAbstractScrollArea(parent)
{
    installLogPaneAccessibility();
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    verticalScrollBar()->setSingleStep(1);
    refreshTimer_.setSingleShot(true);
    refreshTimer_.setTimerType(Qt::PreciseTimer);
    connect(&refreshTimer_, &QTimer::timeout, this, &LogPane::refresh);
}

LogPane::~LogPane() = default;

void LogPane::appendLine(std::string_view line)
{
    const bool refused = lines_.fileRefused();
    lines_.append(line);
    scheduleRefresh();
    if (!refused && lines_.fileRefused())
        emit linesKeptInMemory(*lines_.folder());
}

void LogPane::clearLines()
{
    lines_.clear();
    layouts_.clear();
    top_ = {};
    follow_ = true;
    anchor_ = cursor_ = {};
    origin_ = {};
    selecting_ = false;
    shownLines_ = 0;
    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent cleared(this, 0, QString(), QString());
        QAccessible::updateAccessibility(&cleared);
    }
    refresh();
}

// Appends only mark the pane for a refresh at the next display frame, so a
// burst of lines costs one scroll-bar update and one paint.
void LogPane::scheduleRefresh()
{
    if (refreshTimer_.isActive())
        return;
    const QScreen *display = screen();
    const qreal rate = display && display->refreshRate() > 0 ? display->refreshRate() : 60;
    refreshTimer_.start(std::max(1, qRound(1000 / rate)));
}

void LogPane::refresh()
{
    refreshTimer_.stop();
    if (QAccessible::isActive() && lines_.size() > shownLines_) {
        const Position from =
            shownLines_ == 0 ? Position{} : Position{shownLines_ - 1, line(shownLines_ - 1).size()};
        QAccessibleTextInsertEvent inserted(this, textOffset(lines_, from),
                                            text(from, endOfText()));
        QAccessible::updateAccessibility(&inserted);
    }
    shownLines_ = lines_.size();
    if (lines_.empty()) {
        top_ = {};
    } else {
        top_.row = std::min(top_.row, rowCount(top_.line) - 1);
    }
    const Row bottom = bottomRow();
    if (follow_ || bottom < top_)
        top_ = bottom;
    follow_ = top_ == bottom;
    syncScrollBar();
    viewport()->update();
}

void LogPane::syncScrollBar()
{
    QScrollBar *bar = verticalScrollBar();
    syncingScrollBar_ = true;
    bar->setRange(0, toInt(bottomRow().line));
    bar->setPageStep(fullRows());
    bar->setValue(toInt(top_.line));
    syncingScrollBar_ = false;
}

void LogPane::setTop(Row top)
{
    const Row bottom = bottomRow();
    top_ = std::min(top, bottom);
    follow_ = top_ == bottom;
    syncScrollBar();
    viewport()->update();
}

void LogPane::scrollContentsBy(int, int)
{
    if (syncingScrollBar_)
        return;
    const QScrollBar *bar = verticalScrollBar();
    setTop(bar->value() >= bar->maximum() ? bottomRow()
                                          : Row{static_cast<std::size_t>(bar->value()), 0});
}

int LogPane::rowHeight() const
{
    return fontMetrics().lineSpacing();
}

int LogPane::fullRows() const
{
    return std::max(1, (viewport()->height() - 2 * kMargin) / rowHeight());
}

const QTextLayout &LogPane::layout(std::size_t index) const
{
    const int width = std::max(1, viewport()->width() - 2 * kMargin);
    if (width != layoutWidth_) {
        layouts_.clear();
        layoutWidth_ = width;
    }
    if (const auto found = layouts_.find(index); found != layouts_.end())
        return *found->second;
    if (layouts_.size() >= kLayoutCacheLines)
        layouts_.clear();
    auto laidOut = std::make_unique<QTextLayout>(toUnicode(lines_.line(index)), font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    laidOut->setTextOption(option);
    laidOut->setCacheEnabled(true);
    const int height = rowHeight();
    laidOut->beginLayout();
    for (int row = 0;; ++row) {
        QTextLine line = laidOut->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, row * height));
    }
    laidOut->endLayout();
    return *layouts_.emplace(index, std::move(laidOut)).first->second;
}

int LogPane::rowCount(std::size_t line) const
{
    return std::max(1, layout(line).lineCount());
}

LogPane::Row LogPane::rowOf(Position position) const
{
    return {position.line, rowLine(layout(position.line), position.column).lineNumber()};
}

// Moves by display rows, stopping at the first and the last row of the text.
// Only the lines passed over are laid out.
LogPane::Row LogPane::stepRows(Row from, long long rows) const
{
    Row at = from;
    while (rows > 0) {
        const int count = rowCount(at.line);
        if (rows <= count - 1 - at.row) {
            at.row += static_cast<int>(rows);
            return at;
        }
        if (at.line + 1 >= lines_.size()) {
            at.row = count - 1;
            return at;
        }
        rows -= count - at.row;
        ++at.line;
        at.row = 0;
    }
    while (rows < 0) {
        if (-rows <= at.row) {
            at.row += static_cast<int>(rows);
            return at;
        }
        if (at.line == 0) {
            at.row = 0;
            return at;
        }
        rows += at.row + 1;
        --at.line;
        at.row = rowCount(at.line) - 1;
    }
    return at;
}

// The top row that puts the last row of the text at the bottom of the view:
// found from the end, so it costs one screen of lines however long the log.
LogPane::Row LogPane::bottomRow() const
{
    if (lines_.empty())
        return {};
    const std::size_t last = lines_.size() - 1;
    return stepRows({last, rowCount(last) - 1}, -(fullRows() - 1));
}

LogPane::Position LogPane::endOfText() const
{
    if (lines_.empty())
        return {};
    return {lines_.size() - 1, lines_.line(lines_.size() - 1).size()};
}

void LogPane::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    const auto [selectionStart, selectionEnd] = std::minmax(anchor_, cursor_);
    QTextCharFormat selected;
    selected.setBackground(palette().highlight());
    selected.setForeground(palette().highlightedText());
    const int height = rowHeight();
    qreal y = kMargin - top_.row * height;
    for (std::size_t i = top_.line; i < lines_.size() && y < viewport()->height(); ++i) {
        const QTextLayout &lineLayout = layout(i);
        QList<QTextLayout::FormatRange> selections;
        if (selectionStart < selectionEnd && selectionStart.line <= i && i <= selectionEnd.line) {
            const std::size_t from = i == selectionStart.line ? selectionStart.column : 0;
            const std::size_t to =
                i == selectionEnd.line ? selectionEnd.column : lineLayout.text().size() + 1;
            selections.append({toInt(from), toInt(to - from), selected});
        }
        const QPointF origin(kMargin, y);
        lineLayout.draw(&painter, origin, selections, event->rect());
        if (hasFocus() && i == cursor_.line)
            lineLayout.drawCursor(&painter, origin, toInt(cursor_.column));
        y += lineLayout.lineCount() * height;
    }
}

void LogPane::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    refresh();
}

void LogPane::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        layouts_.clear();
        refresh();
    } else if (event->type() == QEvent::PaletteChange) {
        viewport()->update();
    }
}

void LogPane::wheelEvent(QWheelEvent *event)
{
    wheelAngle_ += event->angleDelta().y() * QApplication::wheelScrollLines();
    const int rows = wheelAngle_ / kWheelNotch;
    wheelAngle_ -= rows * kWheelNotch;
    if (rows != 0)
        setTop(stepRows(top_, -rows));
    event->accept();
}

LogPane::Position LogPane::positionAt(QPoint point) const
{
    if (lines_.empty())
        return {};
    const auto rows =
        static_cast<long long>(std::floor(static_cast<double>(point.y() - kMargin) / rowHeight()));
    const Row row = stepRows(top_, rows);
    const int column = layout(row.line).lineAt(row.row).xToCursor(point.x() - kMargin);
    return {row.line, static_cast<std::size_t>(column)};
}

QRect LogPane::characterRect(Position position) const
{
    if (lines_.empty() || position.line < top_.line)
        return {};
    const int visibleRows = viewport()->height() / rowHeight() + 1;
    long long rows = -top_.row;
    for (std::size_t i = top_.line; i < position.line; ++i) {
        rows += rowCount(i);
        if (rows > visibleRows)
            return {};
    }
    const QTextLayout &lineLayout = layout(position.line);
    const QTextLine row = rowLine(lineLayout, position.column);
    rows += row.lineNumber();
    if (rows < 0 || rows > visibleRows)
        return {};
    const int column = toInt(position.column);
    const qreal left = row.cursorToX(column);
    const qreal right = column < lineLayout.text().size() ? row.cursorToX(column + 1)
                                                          : left + fontMetrics().averageCharWidth();
    return QRectF(kMargin + left, kMargin + static_cast<qreal>(rows * rowHeight()), right - left,
                  rowHeight())
        .toRect();
}

void LogPane::ensureVisible(Position position)
{
    if (lines_.empty())
        return;
    const Row target = rowOf(position);
    if (target < top_)
        setTop(target);
    else if (stepRows(top_, fullRows() - 1) < target)
        setTop(stepRows(target, -(fullRows() - 1)));
}

QString LogPane::text(Position from, Position to) const
{
    QString result;
    for (std::size_t i = from.line; i <= to.line && i < lines_.size(); ++i) {
        const std::string_view bytes = lines_.line(i);
        const std::size_t begin = i == from.line ? std::min(from.column, bytes.size()) : 0;
        const std::size_t end = i == to.line ? std::min(to.column, bytes.size()) : bytes.size();
        if (i != from.line)
            result += u'\n';
        result += toUnicode(bytes.substr(begin, end - begin));
    }
    return result;
}

void LogPane::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void LogPane::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}
