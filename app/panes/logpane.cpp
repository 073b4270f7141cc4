#include "logpane.h"

#include "cp1252.h"
#include "logpaneaccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTextLayout>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Blank pixels between the frame and the text.
constexpr int kMargin = 2;
// Laid-out lines kept for reuse: many screens' worth, so painting and moving
// through the view seldom lay a line out twice, while memory stays bounded.
constexpr std::size_t kLayoutCacheLines = 1024;
// A wheel notch, in eighths of a degree.
constexpr int kWheelNotch = 120;

enum class Move {
    PreviousCharacter,
    NextCharacter,
    PreviousRow,
    NextRow,
    PreviousPage,
    NextPage,
    StartOfRow,
    EndOfRow,
    StartOfText,
    EndOfText,
};

struct KeyMove
{
    QKeySequence::StandardKey key;
    Move move;
    bool select;
};

constexpr KeyMove kKeyMoves[] = {
    {QKeySequence::MoveToPreviousChar, Move::PreviousCharacter, false},
    {QKeySequence::SelectPreviousChar, Move::PreviousCharacter, true},
    {QKeySequence::MoveToNextChar, Move::NextCharacter, false},
    {QKeySequence::SelectNextChar, Move::NextCharacter, true},
    {QKeySequence::MoveToPreviousLine, Move::PreviousRow, false},
    {QKeySequence::SelectPreviousLine, Move::PreviousRow, true},
    {QKeySequence::MoveToNextLine, Move::NextRow, false},
    {QKeySequence::SelectNextLine, Move::NextRow, true},
    {QKeySequence::MoveToPreviousPage, Move::PreviousPage, false},
    {QKeySequence::SelectPreviousPage, Move::PreviousPage, true},
    {QKeySequence::MoveToNextPage, Move::NextPage, false},
    {QKeySequence::SelectNextPage, Move::NextPage, true},
    {QKeySequence::MoveToStartOfLine, Move::StartOfRow, false},
    {QKeySequence::SelectStartOfLine, Move::StartOfRow, true},
    {QKeySequence::MoveToEndOfLine, Move::EndOfRow, false},
    {QKeySequence::SelectEndOfLine, Move::EndOfRow, true},
    {QKeySequence::MoveToStartOfDocument, Move::StartOfText, false},
    {QKeySequence::SelectStartOfDocument, Move::StartOfText, true},
    {QKeySequence::MoveToEndOfDocument, Move::EndOfText, false},
    {QKeySequence::SelectEndOfDocument, Move::EndOfText, true},
};

QString toUnicode(std::string_view bytes)
{
    return QString::fromStdU16String(cp1252::toUtf16(bytes));
}

int toInt(std::size_t value)
{
    return static_cast<int>(std::min<std::size_t>(value, INT_MAX));
}

QTextLine rowLine(const QTextLayout &layout, std::size_t column)
{
    const QTextLine line = layout.lineForTextPosition(toInt(column));
    return line.isValid() ? line : layout.lineAt(layout.lineCount() - 1);
}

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
    lines_.append(line);
    scheduleRefresh();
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

void LogPane::setSelection(Position anchor, Position cursor)
{
    const auto clamp = [this](Position position) {
        if (lines_.empty())
            return Position{};
        position.line = std::min(position.line, lines_.size() - 1);
        position.column = std::min(position.column, lines_.line(position.line).size());
        return position;
    };
    anchor_ = clamp(anchor);
    cursor_ = clamp(cursor);
    selectionChanged();
}

void LogPane::selectAll()
{
    setSelection({}, endOfText());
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

QString LogPane::selectedText() const
{
    const auto [from, to] = std::minmax(anchor_, cursor_);
    return text(from, to);
}

void LogPane::copy() const
{
    if (hasSelection())
        QGuiApplication::clipboard()->setText(selectedText());
}

QMenu *LogPane::createStandardContextMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    QAction *copyAction = menu->addAction(tr("&Copy"));
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(hasSelection());
    connect(copyAction, &QAction::triggered, this, &LogPane::copy);
    menu->addSeparator();
    QAction *selectAllAction = menu->addAction(tr("Select All"));
    selectAllAction->setShortcut(QKeySequence::SelectAll);
    selectAllAction->setEnabled(!lines_.empty());
    connect(selectAllAction, &QAction::triggered, this, &LogPane::selectAll);
    return menu;
}

void LogPane::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void LogPane::selectionChanged()
{
    viewport()->update();
    if (!QAccessible::isActive())
        return;
    QAccessibleTextCursorEvent cursorMoved(this, textOffset(lines_, cursor_));
    QAccessible::updateAccessibility(&cursorMoved);
    const auto [from, to] = std::minmax(anchor_, cursor_);
    QAccessibleTextSelectionEvent selection(this, textOffset(lines_, from), textOffset(lines_, to));
    QAccessible::updateAccessibility(&selection);
}

LogPane::Range LogPane::unitAt(Position position, Unit unit) const
{
    switch (unit) {
    case Unit::Character:
        break;
    case Unit::Line:
        return {{position.line, 0}, {position.line, lines_.line(position.line).size()}};
    case Unit::Word: {
        const QString text = layout(position.line).text();
        const auto isWord = [&text](qsizetype i) {
            return text.at(i).isLetterOrNumber() || text.at(i) == u'_';
        };
        auto begin = static_cast<qsizetype>(position.column);
        qsizetype end = begin;
        if ((end < text.size() && isWord(end)) || (begin > 0 && isWord(begin - 1))) {
            while (begin > 0 && isWord(begin - 1))
                --begin;
            while (end < text.size() && isWord(end))
                ++end;
        } else if (end < text.size()) {
            ++end;
        }
        return {{position.line, static_cast<std::size_t>(begin)},
                {position.line, static_cast<std::size_t>(end)}};
    }
    }
    return {position, position};
}

// Extends the selection from the unit first pressed to the unit at the
// pointer, whichever side of it the pointer is on.
void LogPane::extendSelection(Position to)
{
    const auto [begin, end] = unitAt(to, unit_);
    if (to < origin_.first) {
        anchor_ = origin_.second;
        cursor_ = begin;
    } else {
        anchor_ = origin_.first;
        cursor_ = end;
    }
    selectionChanged();
}

void LogPane::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || lines_.empty()) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    const bool tripleClick =
        sinceDoubleClick_.isValid() &&
        !sinceDoubleClick_.hasExpired(QApplication::doubleClickInterval()) &&
        (point - doubleClickPoint_).manhattanLength() < QApplication::startDragDistance();
    sinceDoubleClick_.invalidate();
    selecting_ = true;
    if (!tripleClick && event->modifiers().testFlag(Qt::ShiftModifier)) {
        unit_ = Unit::Character;
        origin_ = {anchor_, anchor_};
        extendSelection(positionAt(point));
        return;
    }
    unit_ = tripleClick ? Unit::Line : Unit::Character;
    origin_ = unitAt(positionAt(point), unit_);
    anchor_ = origin_.first;
    cursor_ = origin_.second;
    selectionChanged();
}

void LogPane::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || lines_.empty()) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    doubleClickPoint_ = event->position().toPoint();
    sinceDoubleClick_.start();
    selecting_ = true;
    unit_ = Unit::Word;
    origin_ = unitAt(positionAt(doubleClickPoint_), unit_);
    anchor_ = origin_.first;
    cursor_ = origin_.second;
    selectionChanged();
}

void LogPane::mouseMoveEvent(QMouseEvent *event)
{
    if (!selecting_ || !event->buttons().testFlag(Qt::LeftButton)) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    // Dragging past an edge scrolls the view a row per move.
    if (point.y() < 0)
        setTop(stepRows(top_, -1));
    else if (point.y() > viewport()->height())
        setTop(stepRows(top_, 1));
    extendSelection(positionAt(point));
}

void LogPane::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !selecting_) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    selecting_ = false;
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (hasSelection() && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

LogPane::Position LogPane::movedVertically(Position from, long long rows) const
{
    const QTextLine row = rowLine(layout(from.line), from.column);
    const qreal x = row.cursorToX(toInt(from.column));
    const Row target = stepRows({from.line, row.lineNumber()}, rows);
    const int column = layout(target.line).lineAt(target.row).xToCursor(x);
    return {target.line, static_cast<std::size_t>(column)};
}

void LogPane::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    const auto keyMove = std::find_if(std::begin(kKeyMoves), std::end(kKeyMoves),
                                      [event](const KeyMove &k) { return event->matches(k.key); });
    if (keyMove == std::end(kKeyMoves) || lines_.empty()) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    Position to = cursor_;
    const std::size_t length = lines_.line(to.line).size();
    switch (keyMove->move) {
    case Move::PreviousCharacter:
        if (to.column > 0)
            --to.column;
        else if (to.line > 0)
            to = {to.line - 1, lines_.line(to.line - 1).size()};
        break;
    case Move::NextCharacter:
        if (to.column < length)
            ++to.column;
        else if (to.line + 1 < lines_.size())
            to = {to.line + 1, 0};
        break;
    case Move::PreviousRow:
        to = movedVertically(to, -1);
        break;
    case Move::NextRow:
        to = movedVertically(to, 1);
        break;
    case Move::PreviousPage:
        to = movedVertically(to, -fullRows());
        setTop(stepRows(top_, -fullRows()));
        break;
    case Move::NextPage:
        to = movedVertically(to, fullRows());
        setTop(stepRows(top_, fullRows()));
        break;
    case Move::StartOfRow:
        to.column = static_cast<std::size_t>(rowLine(layout(to.line), to.column).textStart());
        break;
    case Move::EndOfRow: {
        const QTextLayout &lineLayout = layout(to.line);
        const QTextLine row = rowLine(lineLayout, to.column);
        int end = row.textStart() + row.textLength();
        // A wrapped row's end is the next row's start: stop before its break.
        if (row.lineNumber() + 1 < lineLayout.lineCount() && end > row.textStart())
            --end;
        to.column = static_cast<std::size_t>(end);
        break;
    }
    case Move::StartOfText:
        to = {};
        break;
    case Move::EndOfText:
        to = endOfText();
        break;
    }
    cursor_ = to;
    if (!keyMove->select)
        anchor_ = to;
    selectionChanged();
    ensureVisible(cursor_);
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
