// SPDX-License-Identifier: Apache-2.0
#include "logpaneaccessible.h"

#include <QAccessibleWidget>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <climits>

namespace {

// The pane as a read-only multi-line text. Text is read a range at a time,
// never as a whole, since a pane can hold gigabytes.
class LogPaneAccessible final : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit LogPaneAccessible(LogPane *pane) : QAccessibleWidget(pane, QAccessible::EditableText)
    {
    }

    // QAccessibleWidget does not offer the text interface, so it is answered here. The static_cast
    // matters: it moves the pointer to the second base class, which cannot be done once it is a
    // plain void pointer.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // The role given to the constructor is that of editable text, so this flag is what tells a
        // screen reader that typing has no effect.
        state.readOnly = true;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    using QAccessibleWidget::text;

    // An end of -1 stands for the end of the text.
    QString text(int startOffset, int endOffset) const override
    {
        if (endOffset < 0)
            endOffset = characterCount();
        if (startOffset >= endOffset)
            return {};
        return pane()->text(position(startOffset), position(endOffset));
    }

    int characterCount() const override
    {
        // Qt counts in int, so a pane of 3,000,000,000 characters reports 2,147,483,647, and
        // offsets reach no further than that.
        return static_cast<int>(std::min<std::size_t>(lines().characterCount(), INT_MAX));
    }

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || !pane()->hasSelection())
            return;
        // After a backward drag the anchor lies behind the cursor, so the two are ordered before
        // they become start and end.
        const LogPane::Position anchor = pane()->anchorPosition();
        const LogPane::Position cursor = pane()->cursorPosition();
        *startOffset = offset(std::min(anchor, cursor));
        *endOffset = offset(std::max(anchor, cursor));
    }

    int selectionCount() const override { return pane()->hasSelection() ? 1 : 0; }

    void addSelection(int startOffset, int endOffset) override
    {
        // The pane has a single selection, so adding one replaces it.
        setSelection(0, startOffset, endOffset);
    }

    void removeSelection(int selectionIndex) override
    {
        // Collapses the selection onto the cursor, which therefore stays where it was.
        if (selectionIndex == 0)
            pane()->setSelection(pane()->cursorPosition(), pane()->cursorPosition());
    }

    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            pane()->setSelection(position(startOffset), position(endOffset));
    }

    int cursorPosition() const override { return offset(pane()->cursorPosition()); }

    void setCursorPosition(int position) override
    {
        // The parameter hides the method of the same name, hence the explicit this.
        const LogPane::Position at = this->position(position);
        pane()->setSelection(at, at);
    }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int *startOffset, int *endOffset) const override
    {
        // The character at start - 1 belongs to the preceding unit. In "ab cd" with words, offset
        // 4 lies in 3 to 5, so the unit around 2 is returned: the gap, 2 to 3. A unit that starts
        // at 0 has none before it.
        const auto [start, end] = unitAround(offset, boundaryType);
        return unitText(start - 1, boundaryType, start > 0, startOffset, endOffset);
    }

    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int *startOffset, int *endOffset) const override
    {
        // The end is exclusive, so it is also the first offset of the following unit, unless it is
        // the end of the text.
        const auto [start, end] = unitAround(offset, boundaryType);
        return unitText(end, boundaryType, end < characterCount(), startOffset, endOffset);
    }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override
    {
        return unitText(offset, boundaryType, true, startOffset, endOffset);
    }

    QRect characterRect(int offset) const override
    {
        const QRect box = pane()->characterRect(position(offset));
        if (box.isEmpty())
            return {};
        // The pane works in viewport coordinates, accessibility clients in screen coordinates.
        return QRect(pane()->viewport()->mapToGlobal(box.topLeft()), box.size());
    }

    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint inView = pane()->viewport()->mapFromGlobal(point);
        if (!pane()->viewport()->rect().contains(inView))
            return -1;
        return offset(pane()->positionAt(inView));
    }

    void scrollToSubstring(int startIndex, int endIndex) override
    {
        // The start is brought into view last, so that it wins when the range is too large to show
        // whole.
        pane()->ensureVisible(position(endIndex));
        pane()->ensureVisible(position(startIndex));
    }

    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    // The cast holds because the constructor accepts nothing but a LogPane.
    LogPane *pane() const { return static_cast<LogPane *>(widget()); }
    const LineStore &lines() const { return pane()->lines(); }
    int offset(LogPane::Position at) const { return textOffset(lines(), at); }
    LogPane::Position position(int offset) const { return textPosition(lines(), offset); }

    // The unit of text that holds the offset: a character, a word or its
    // gap, or a line with its '\n' (sentences and paragraphs are lines).
    std::pair<int, int> unitAround(int offset, QAccessible::TextBoundaryType type) const
    {
        const int count = characterCount();
        offset = std::clamp(offset, 0, count);
        if (type == QAccessible::NoBoundary || count == 0)
            return {0, count};
        const LogPane::Position at = position(offset);
        // Needs the clamped offset, as textPosition caps the column at the line's length. In
        // "ab\ncd" offset 4 is column 1 of the second line, which thus starts at 3.
        const int lineStart = offset - static_cast<int>(at.column);
        const auto length = static_cast<int>(pane()->line(at.line).size());
        const bool onBreak = static_cast<int>(at.column) == length;
        switch (type) {
        case QAccessible::CharBoundary:
            return {offset, std::min(offset + 1, count)};
        case QAccessible::WordBoundary: {
            // The break is a unit of its own. At the end of the text no break follows, and the
            // minimum makes the range empty.
            if (onBreak)
                return {offset, std::min(offset + 1, count)};
            QTextBoundaryFinder words(QTextBoundaryFinder::Word,
                                      pane()->text({at.line, 0}, {at.line, std::size_t(-1)}));
            words.setPosition(static_cast<qsizetype>(at.column));
            // A column already on a boundary starts its own unit; stepping back from it would take
            // in the unit before. In "ab cd" column 3 gives 3 to 5, not 2 to 5.
            const auto start = words.isAtBoundary() ? words.position() : words.toPreviousBoundary();
            // The search backwards may have moved the finder, so it is set again before looking
            // forwards.
            words.setPosition(static_cast<qsizetype>(at.column));
            const auto end = words.toNextBoundary();
            return {lineStart + static_cast<int>(start), lineStart + static_cast<int>(end)};
        }
        default:
            // The extra 1 takes in the '\n', and the minimum drops it on the last line: "ab\ncd"
            // gives 0 to 3 and 3 to 5.
            return {lineStart, std::min(lineStart + length + 1, count)};
        }
    }

    QString unitText(int offset, QAccessible::TextBoundaryType type, bool exists, int *startOffset,
                     int *endOffset) const
    {
        if (!exists) {
            *startOffset = *endOffset = -1;
            return {};
        }
        const auto [start, end] = unitAround(offset, type);
        *startOffset = start;
        *endOffset = end;
        return text(start, end);
    }
};

QAccessibleInterface *createInterface(const QString &className, QObject *object)
{
    // Qt asks with the object's own class name and then those of its base classes, so a subclass
    // of LogPane is matched too. Null leaves the object to other factories.
    if (className == QLatin1String("LogPane") && object && object->isWidgetType())
        return new LogPaneAccessible(static_cast<LogPane *>(object));
    return nullptr;
}

} // namespace

int textOffset(const LineStore &lines, LogPane::Position position)
{
    if (lines.empty())
        return 0;
    const std::size_t offset = lines.characterOffset(position.line) + position.column;
    // Capped while still a std::size_t, since narrowing first could turn a large offset negative.
    return static_cast<int>(std::min<std::size_t>(offset, INT_MAX));
}

LogPane::Position textPosition(const LineStore &lines, int offset)
{
    if (lines.empty())
        return {};
    const auto at = static_cast<std::size_t>(std::max(offset, 0));
    const std::size_t line = lines.lineAtCharacter(at);
    const std::size_t column = at - lines.characterOffset(line);
    // An offset on a '\n' gives the column after the line's last character. One past the end of
    // the text would give a larger column, which is cut to the line's length.
    return {line, std::min(column, lines.line(line).size())};
}

void installLogPaneAccessibility()
{
    // The initializer of a local static runs once, even when first calls come from several
    // threads.
    static const bool installed = [] {
        QAccessible::installFactory(createInterface);
        return true;
    }();
    Q_UNUSED(installed);
}
