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
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_refreshTimer, &QTimer::timeout, this, &LogPane::refresh);
}

LogPane::~LogPane() = default;

void LogPane::appendLine(std::string_view line)
{
    m_lines.append(line);
    scheduleRefresh();
}

void LogPane::clearLines()
{
    m_lines.clear();
    m_layouts.clear();
    m_top = {};
    m_follow = true;
    m_anchor = m_cursor = {};
    m_origin = {};
    m_selecting = false;
    m_shownLines = 0;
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
    if (m_refreshTimer.isActive())
        return;
    const QScreen *display = screen();
    const qreal rate = display && display->refreshRate() > 0 ? display->refreshRate() : 60;
    m_refreshTimer.start(std::max(1, qRound(1000 / rate)));
}

void LogPane::refresh()
{
    m_refreshTimer.stop();
    if (QAccessible::isActive() && m_lines.size() > m_shownLines) {
        const Position from = m_shownLines == 0
                                  ? Position{}
                                  : Position{m_shownLines - 1, line(m_shownLines - 1).size()};
        QAccessibleTextInsertEvent inserted(this, textOffset(m_lines, from),
                                            text(from, endOfText()));
        QAccessible::updateAccessibility(&inserted);
    }
    m_shownLines = m_lines.size();
    if (m_lines.empty()) {
        m_top = {};
    } else {
        m_top.row = std::min(m_top.row, rowCount(m_top.line) - 1);
    }
    const Row bottom = bottomRow();
    if (m_follow || bottom < m_top)
        m_top = bottom;
    m_follow = m_top == bottom;
    syncScrollBar();
    viewport()->update();
}

void LogPane::syncScrollBar()
{
    QScrollBar *bar = verticalScrollBar();
    m_syncingScrollBar = true;
    bar->setRange(0, toInt(bottomRow().line));
    bar->setPageStep(fullRows());
    bar->setValue(toInt(m_top.line));
    m_syncingScrollBar = false;
}

void LogPane::setTop(Row top)
{
    const Row bottom = bottomRow();
    m_top = std::min(top, bottom);
    m_follow = m_top == bottom;
    syncScrollBar();
    viewport()->update();
}

void LogPane::scrollContentsBy(int, int)
{
    if (m_syncingScrollBar)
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
    if (width != m_layoutWidth) {
        m_layouts.clear();
        m_layoutWidth = width;
    }
    if (const auto found = m_layouts.find(index); found != m_layouts.end())
        return *found->second;
    if (m_layouts.size() >= kLayoutCacheLines)
        m_layouts.clear();
    auto laidOut = std::make_unique<QTextLayout>(toUnicode(m_lines.line(index)), font());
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
    return *m_layouts.emplace(index, std::move(laidOut)).first->second;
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
        if (at.line + 1 >= m_lines.size()) {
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
    if (m_lines.empty())
        return {};
    const std::size_t last = m_lines.size() - 1;
    return stepRows({last, rowCount(last) - 1}, -(fullRows() - 1));
}

LogPane::Position LogPane::endOfText() const
{
    if (m_lines.empty())
        return {};
    return {m_lines.size() - 1, m_lines.line(m_lines.size() - 1).size()};
}

void LogPane::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    const auto [selectionStart, selectionEnd] = std::minmax(m_anchor, m_cursor);
    QTextCharFormat selected;
    selected.setBackground(palette().highlight());
    selected.setForeground(palette().highlightedText());
    const int height = rowHeight();
    qreal y = kMargin - m_top.row * height;
    for (std::size_t i = m_top.line; i < m_lines.size() && y < viewport()->height(); ++i) {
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
        if (hasFocus() && i == m_cursor.line)
            lineLayout.drawCursor(&painter, origin, toInt(m_cursor.column));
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
        m_layouts.clear();
        refresh();
    } else if (event->type() == QEvent::PaletteChange) {
        viewport()->update();
    }
}

void LogPane::wheelEvent(QWheelEvent *event)
{
    m_wheelAngle += event->angleDelta().y() * QApplication::wheelScrollLines();
    const int rows = m_wheelAngle / kWheelNotch;
    m_wheelAngle -= rows * kWheelNotch;
    if (rows != 0)
        setTop(stepRows(m_top, -rows));
    event->accept();
}

LogPane::Position LogPane::positionAt(QPoint point) const
{
    if (m_lines.empty())
        return {};
    const auto rows =
        static_cast<long long>(std::floor(static_cast<double>(point.y() - kMargin) / rowHeight()));
    const Row row = stepRows(m_top, rows);
    const int column = layout(row.line).lineAt(row.row).xToCursor(point.x() - kMargin);
    return {row.line, static_cast<std::size_t>(column)};
}

QRect LogPane::characterRect(Position position) const
{
    if (m_lines.empty() || position.line < m_top.line)
        return {};
    const int visibleRows = viewport()->height() / rowHeight() + 1;
    long long rows = -m_top.row;
    for (std::size_t i = m_top.line; i < position.line; ++i) {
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
    if (m_lines.empty())
        return;
    const Row target = rowOf(position);
    if (target < m_top)
        setTop(target);
    else if (stepRows(m_top, fullRows() - 1) < target)
        setTop(stepRows(target, -(fullRows() - 1)));
}

void LogPane::setSelection(Position anchor, Position cursor)
{
    const auto clamp = [this](Position position) {
        if (m_lines.empty())
            return Position{};
        position.line = std::min(position.line, m_lines.size() - 1);
        position.column = std::min(position.column, m_lines.line(position.line).size());
        return position;
    };
    m_anchor = clamp(anchor);
    m_cursor = clamp(cursor);
    selectionChanged();
}

void LogPane::selectAll()
{
    setSelection({}, endOfText());
}

QString LogPane::text(Position from, Position to) const
{
    QString result;
    for (std::size_t i = from.line; i <= to.line && i < m_lines.size(); ++i) {
        const std::string_view bytes = m_lines.line(i);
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
    const auto [from, to] = std::minmax(m_anchor, m_cursor);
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
    selectAllAction->setEnabled(!m_lines.empty());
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
    QAccessibleTextCursorEvent cursorMoved(this, textOffset(m_lines, m_cursor));
    QAccessible::updateAccessibility(&cursorMoved);
    const auto [from, to] = std::minmax(m_anchor, m_cursor);
    QAccessibleTextSelectionEvent selection(this, textOffset(m_lines, from),
                                            textOffset(m_lines, to));
    QAccessible::updateAccessibility(&selection);
}

LogPane::Range LogPane::unitAt(Position position, Unit unit) const
{
    switch (unit) {
    case Unit::Character:
        break;
    case Unit::Line:
        return {{position.line, 0}, {position.line, m_lines.line(position.line).size()}};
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
    const auto [begin, end] = unitAt(to, m_unit);
    if (to < m_origin.first) {
        m_anchor = m_origin.second;
        m_cursor = begin;
    } else {
        m_anchor = m_origin.first;
        m_cursor = end;
    }
    selectionChanged();
}

void LogPane::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_lines.empty()) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    const bool tripleClick =
        m_sinceDoubleClick.isValid() &&
        !m_sinceDoubleClick.hasExpired(QApplication::doubleClickInterval()) &&
        (point - m_doubleClickPoint).manhattanLength() < QApplication::startDragDistance();
    m_sinceDoubleClick.invalidate();
    m_selecting = true;
    if (!tripleClick && event->modifiers().testFlag(Qt::ShiftModifier)) {
        m_unit = Unit::Character;
        m_origin = {m_anchor, m_anchor};
        extendSelection(positionAt(point));
        return;
    }
    m_unit = tripleClick ? Unit::Line : Unit::Character;
    m_origin = unitAt(positionAt(point), m_unit);
    m_anchor = m_origin.first;
    m_cursor = m_origin.second;
    selectionChanged();
}

void LogPane::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_lines.empty()) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    m_doubleClickPoint = event->position().toPoint();
    m_sinceDoubleClick.start();
    m_selecting = true;
    m_unit = Unit::Word;
    m_origin = unitAt(positionAt(m_doubleClickPoint), m_unit);
    m_anchor = m_origin.first;
    m_cursor = m_origin.second;
    selectionChanged();
}

void LogPane::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_selecting || !event->buttons().testFlag(Qt::LeftButton)) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    // Dragging past an edge scrolls the view a row per move.
    if (point.y() < 0)
        setTop(stepRows(m_top, -1));
    else if (point.y() > viewport()->height())
        setTop(stepRows(m_top, 1));
    extendSelection(positionAt(point));
}

void LogPane::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_selecting) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    m_selecting = false;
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
    if (keyMove == std::end(kKeyMoves) || m_lines.empty()) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    Position to = m_cursor;
    const std::size_t length = m_lines.line(to.line).size();
    switch (keyMove->move) {
    case Move::PreviousCharacter:
        if (to.column > 0)
            --to.column;
        else if (to.line > 0)
            to = {to.line - 1, m_lines.line(to.line - 1).size()};
        break;
    case Move::NextCharacter:
        if (to.column < length)
            ++to.column;
        else if (to.line + 1 < m_lines.size())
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
        setTop(stepRows(m_top, -fullRows()));
        break;
    case Move::NextPage:
        to = movedVertically(to, fullRows());
        setTop(stepRows(m_top, fullRows()));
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
    m_cursor = to;
    if (!keyMove->select)
        m_anchor = to;
    selectionChanged();
    ensureVisible(m_cursor);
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
