// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "linestore.h"
#include "paneposition.h"
#include "platform/pagefile.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QTimer>

#include <compare>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>

class QMenu;
class QTextLayout;

// A read-only pane of log lines, kept for the life of the process. Lines are
// Windows-1252 bytes in a LineStore, in a file of the user's cache folder (in
// memory where that folder cannot take them); only the lines in view are
// converted to Unicode, laid out (wrapped at the pane's width) and drawn. The
// vertical scroll bar counts lines. New lines are shown at most once per
// display frame, and the view follows them while it is at the bottom.
//
// logpane.cpp is the view: lines, rows, scrolling, painting and geometry.
// logpaneinput.cpp is the selection and what the mouse, the keys, the
// clipboard and the context menu do with it.
class LogPane final : public QAbstractScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LogPane)

public:
    using Position = PanePosition;

    explicit LogPane(QWidget *parent = nullptr);
    ~LogPane() override;

    // Appends one line (without its line break) at the end of the pane.
    void appendLine(std::string_view line);
    // Removes every line and frees their memory.
    void clearLines();

    std::size_t lineCount() const { return lines_.size(); }
    std::string_view line(std::size_t index) const { return lines_.line(index); }
    const LineStore &lines() const { return lines_; }

    // The selection runs from the anchor to the cursor, in either direction.
    Position anchorPosition() const { return anchor_; }
    Position cursorPosition() const { return cursor_; }
    void setSelection(Position anchor, Position cursor);
    bool hasSelection() const { return anchor_ != cursor_; }
    void selectAll();
    // The selected text in Unicode, lines separated by '\n'.
    QString selectedText() const;
    QString text(Position from, Position to) const;
    // Puts the selected text on the clipboard.
    void copy() const;
    // The pane's context menu: Copy and Select All.
    QMenu *createStandardContextMenu(QWidget *parent = nullptr);

    // Geometry, in the viewport's coordinates.
    Position positionAt(QPoint point) const;
    // The character's box, or an empty rectangle when it is out of view.
    QRect characterRect(Position position) const;
    void ensureVisible(Position position);

    std::size_t firstVisibleLine() const { return top_.line; }
    bool isFollowingNewest() const { return follow_; }
    // How many display rows the line takes at the pane's present width.
    int rowCount(std::size_t line) const;

signals:
    // Lines are being kept in the process's memory, since the store's file in
    // the folder could not take them; raised again only after clearLines().
    void linesKeptInMemory(const std::filesystem::path &folder);

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // One display row: a line and a wrapped row within it.
    struct Row
    {
        std::size_t line;
        int row;
        auto operator<=>(const Row &) const = default;
    };
    enum class Unit { Character, Word, Line };
    using Range = std::pair<Position, Position>;
    // The pane's rows as the key moves see them (logpaneinput.cpp).
    class KeyRows;

    // View
    const QTextLayout &layout(std::size_t line) const;
    Row rowOf(Position position) const;
    Row stepRows(Row from, long long rows) const;
    Row bottomRow() const;
    int rowHeight() const;
    int fullRows() const;
    Position endOfText() const;
    void setTop(Row top);
    void syncScrollBar();
    void refresh();
    void scheduleRefresh();

    // Selection and input
    Range unitAt(Position position, Unit unit) const;
    Position movedVertically(Position from, long long rows) const;
    void selectionChanged();
    void extendSelection(Position to);

    LineStore lines_{platform::cacheFolder()};
    Row top_{};
    bool follow_ = true;
    bool syncingScrollBar_ = false;
    std::size_t shownLines_ = 0;
    QTimer refreshTimer_;

    Position anchor_{};
    Position cursor_{};
    Unit unit_ = Unit::Character;
    Range origin_{};
    bool selecting_ = false;
    QElapsedTimer sinceDoubleClick_;
    QPoint doubleClickPoint_;

    int wheelAngle_ = 0;

    // Laid-out lines by index, all at the text width layoutWidth_.
    mutable std::unordered_map<std::size_t, std::unique_ptr<QTextLayout>> layouts_;
    mutable int layoutWidth_ = 0;
};
