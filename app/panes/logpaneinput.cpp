// SPDX-License-Identifier: Apache-2.0
// The pane's selection and what the mouse, the keys, the clipboard and the
// context menu do with it.
#include "logpane.h"

#include "logpaneaccessible.h"
#include "panemoves.h"
#include "panetextlayout.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTextLayout>

#include <algorithm>
#include <iterator>

namespace {

using panetext::rowLine;
using panetext::toInt;

struct KeyMove
{
    QKeySequence::StandardKey key;
    PaneMove move;
    // Whether the anchor stays behind, so that the selection grows or shrinks with the cursor.
    bool select;
};

// Standard keys rather than key codes, so that each platform's own bindings apply. The first entry
// that matches the event is used.
constexpr KeyMove kKeyMoves[] = {
    {QKeySequence::MoveToPreviousChar, PaneMove::PreviousCharacter, false},
    {QKeySequence::SelectPreviousChar, PaneMove::PreviousCharacter, true},
    {QKeySequence::MoveToNextChar, PaneMove::NextCharacter, false},
    {QKeySequence::SelectNextChar, PaneMove::NextCharacter, true},
    {QKeySequence::MoveToPreviousLine, PaneMove::PreviousRow, false},
    {QKeySequence::SelectPreviousLine, PaneMove::PreviousRow, true},
    {QKeySequence::MoveToNextLine, PaneMove::NextRow, false},
    {QKeySequence::SelectNextLine, PaneMove::NextRow, true},
    {QKeySequence::MoveToPreviousPage, PaneMove::PreviousPage, false},
    {QKeySequence::SelectPreviousPage, PaneMove::PreviousPage, true},
    {QKeySequence::MoveToNextPage, PaneMove::NextPage, false},
    {QKeySequence::SelectNextPage, PaneMove::NextPage, true},
    {QKeySequence::MoveToStartOfLine, PaneMove::StartOfRow, false},
    {QKeySequence::SelectStartOfLine, PaneMove::StartOfRow, true},
    {QKeySequence::MoveToEndOfLine, PaneMove::EndOfRow, false},
    {QKeySequence::SelectEndOfLine, PaneMove::EndOfRow, true},
    {QKeySequence::MoveToStartOfDocument, PaneMove::StartOfText, false},
    {QKeySequence::SelectStartOfDocument, PaneMove::StartOfText, true},
    {QKeySequence::MoveToEndOfDocument, PaneMove::EndOfText, false},
    {QKeySequence::SelectEndOfDocument, PaneMove::EndOfText, true},
};

} // namespace

// Lets movedPosition see the pane's lines and wrapped rows without knowing the widget. It keeps a
// reference, so it must not outlive the pane; keyPressEvent makes one for a single call.
class LogPane::KeyRows final : public PaneRows
{
public:
    explicit KeyRows(const LogPane &pane) : pane_(pane) {}

    std::size_t lineCount() const override { return pane_.lines_.size(); }
    std::size_t lineLength(std::size_t line) const override
    {
        return pane_.lines_.line(line).size();
    }
    PaneRow rowAt(Position position) const override
    {
        const QTextLayout &lineLayout = pane_.layout(position.line);
        const QTextLine row = rowLine(lineLayout, position.column);
        // Row starts and lengths count from the start of the line, so they serve directly as
        // columns. Of a line wrapped into three rows, only row number 2 is the last, as 2 + 1
        // reaches the count.
        return {static_cast<std::size_t>(row.textStart()),
                static_cast<std::size_t>(row.textStart() + row.textLength()),
                row.lineNumber() + 1 >= lineLayout.lineCount()};
    }
    Position rowsAway(Position from, long long rows) const override
    {
        return pane_.movedVertically(from, rows);
    }
    long long pageRows() const override { return pane_.fullRows(); }

private:
    const LogPane &pane_;
};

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

QString LogPane::selectedText() const
{
    // The pair holds references to the two members, in text order, so a selection made backwards
    // reads the same as one made forwards.
    const auto [from, to] = std::minmax(anchor_, cursor_);
    return text(from, to);
}

void LogPane::copy() const
{
    // With nothing selected the clipboard keeps what it holds.
    if (hasSelection())
        QGuiApplication::clipboard()->setText(selectedText());
}

// The actions are enabled by the state at this moment, so the menu is meant to be made anew for
// each showing. Without a parent the caller has to delete it.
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
    // popup() returns while the menu is still open, so the menu frees itself on closing. Otherwise
    // every right click would leave one behind for as long as the pane lives.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// Called after anchor_ and cursor_ have been set, to repaint and to tell assistive technology.
void LogPane::selectionChanged()
{
    viewport()->update();
    // Spares the work of turning positions into text offsets when nobody listens.
    if (!QAccessible::isActive())
        return;
    QAccessibleTextCursorEvent cursorMoved(this, textOffset(lines_, cursor_));
    QAccessible::updateAccessibility(&cursorMoved);
    const auto [from, to] = std::minmax(anchor_, cursor_);
    QAccessibleTextSelectionEvent selection(this, textOffset(lines_, from), textOffset(lines_, to));
    QAccessible::updateAccessibility(&selection);
}

// A character gives an empty range at the position, a line its whole length without the break, and
// a word the run of letters, digits and underscores that touches the position.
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
        // The position lies between two characters, so either neighbour may belong to the word. In
        // "foo, bar" column 3 gives 0 to 3 by way of the "o" before it. Column 4 touches no word
        // and gives just the space, 4 to 5. At the end of a line with no word before it, the range
        // stays empty.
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
    // The anchor changes to the far side of the first unit, so that this unit stays selected
    // whole. With "bar" double-clicked in "foo bar baz", origin_ is 4 to 7: dragging to column 1
    // gives anchor 7 and cursor 0, dragging to column 9 gives anchor 4 and cursor 11.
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
    // Qt has no event for a triple click: the third press arrives as an ordinary one, and counts
    // when it comes soon after the double click and close to it.
    const bool tripleClick =
        sinceDoubleClick_.isValid() &&
        !sinceDoubleClick_.hasExpired(QApplication::doubleClickInterval()) &&
        (point - doubleClickPoint_).manhattanLength() < QApplication::startDragDistance();
    // Used up by this press, so that a fourth one starts a plain selection again.
    sinceDoubleClick_.invalidate();
    selecting_ = true;
    if (!tripleClick && event->modifiers().testFlag(Qt::ShiftModifier)) {
        unit_ = Unit::Character;
        // An empty first unit at the old anchor makes a Shift click extend the existing selection
        // character by character, in either direction.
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
    // Qt sends this event in place of the second press, so it sets up the same drag state as
    // mousePressEvent, and notes time and place for a third press.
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
    // A drag that did not begin with a press on the pane's text is left to the base class.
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
    // Comes after the scrolling, so that the pointer is matched with the rows now shown.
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
    // The selection clipboard is the one X11 pastes with the middle button; many platforms have
    // none.
    if (hasSelection() && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

LogPane::Position LogPane::movedVertically(Position from, long long rows) const
{
    const QTextLine row = rowLine(layout(from.line), from.column);
    // The horizontal place is carried over rather than the column, since characters may differ in
    // width and a wrapped row begins at a column other than 0.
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
    // An empty pane must stop here, as movedPosition relies on there being a line.
    if (keyMove == std::end(kKeyMoves) || lines_.empty()) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const Position to = movedPosition(cursor_, keyMove->move, KeyRows(*this));
    // A page move scrolls the view by the page as well.
    if (keyMove->move == PaneMove::PreviousPage)
        setTop(stepRows(top_, -fullRows()));
    else if (keyMove->move == PaneMove::NextPage)
        setTop(stepRows(top_, fullRows()));
    cursor_ = to;
    // A plain move takes the anchor along, which drops the selection; a selecting one leaves it in
    // place.
    if (!keyMove->select)
        anchor_ = to;
    selectionChanged();
    // Follows the cursor in moves that do not scroll by themselves.
    ensureVisible(cursor_);
}
