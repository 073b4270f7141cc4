// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "environmentvariable.h"

#include "panes/logpane.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// Shows texts in failure messages.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

using Position = LogPane::Position;

// Counts the paints of a widget.
class PaintCounter final : public QObject
{
public:
    // Goes up once for each paint event that reaches the watched widget before it is handled.
    int paints = 0;

protected:
    // Returning false passes the event on, so the watched widget still paints as usual while it is
    // counted.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Each test gets a fresh fixture, so the pane starts empty every time. The helpers wait on the
// event loop instead of assuming that a change shows at once.
class LogPaneTest : public testing::Test
{
protected:
    // Geometry and paints are meaningful once the window is exposed, so every test starts from
    // there.
    void SetUp() override
    {
        // The tests count on this size: short lines must fit in one row, and far fewer than 100
        // rows must fit in the view.
        pane.resize(416, 203);
        pane.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    }

    // Numbers each line by the line count before it is added, so a second call goes on where the
    // first stopped: after 1000 lines the next text ends in 1000.
    void appendNumbered(std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            pane.appendLine("<09:00:00>linha " + std::to_string(pane.lineCount()));
    }

    // New lines reach the scroll bar at the next display frame.
    bool waitForScrollRange(int atLeast)
    {
        // Runs the event loop until the range has grown, and gives false if it times out. The
        // limits passed in leave room for the rows in view: 1000 one-row lines must give a maximum
        // of at least 900.
        return QTest::qWaitFor([&] { return bar()->maximum() >= atLeast; });
    }

    QScrollBar *bar() { return pane.verticalScrollBar(); }

    // A shown window takes its new size when the window system says so.
    void resizeTo(int width)
    {
        // Keeps the height, so a change in the number of rows comes from the width alone. A failed
        // assertion below leaves this helper but does not end the calling test.
        pane.resize(width, pane.height());
        ASSERT_TRUE(QTest::qWaitFor([&] { return pane.width() == width; }));
    }

    // Gives a viewport point one pixel inside the left edge of a character and halfway down its
    // row, so that a click there means the position before that character. The position must be in
    // view, as the box is empty otherwise.
    QPoint pointOf(Position position)
    {
        const QRect box = pane.characterRect(position);
        return {box.left() + 1, box.center().y()};
    }

    LogPane pane;
};

TEST_F(LogPaneTest, WrapsLongLinesAtTheWidthOfThePane)
{
    // Comes to 400 characters: 10 for the time, 10 words of 9 and 30 words of 10, counting the
    // space after each.
    std::string longLine = "<09:00:00>";
    for (int i = 0; i < 40; ++i)
        longLine += "palavra" + std::to_string(i) + " ";
    pane.appendLine("");
    pane.appendLine("curta");
    pane.appendLine(longLine);
    EXPECT_EQ(pane.rowCount(0), 1);
    EXPECT_EQ(pane.rowCount(1), 1);
    const int rowsAtStart = pane.rowCount(2);
    EXPECT_GT(rowsAtStart, 1);

    // Every character of the long line stays inside the view, left of the
    // scroll bar: nothing scrolls sideways.
    EXPECT_EQ(pane.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    for (std::size_t column = 0; column < longLine.size(); ++column)
        ASSERT_LE(pane.characterRect({2, column}).right(), pane.viewport()->width())
            << "column " << column;

    // A narrower pane must wrap into more rows and a very wide one into a single row, so the row
    // counts have to be worked out again after each resize.
    resizeTo(200);
    EXPECT_GT(pane.rowCount(2), rowsAtStart);
    resizeTo(4000);
    EXPECT_EQ(pane.rowCount(2), 1);
}

// Lines are added twice because following has to last: the second batch arrives with the bar
// already at its maximum, which must move on with the text.
TEST_F(LogPaneTest, FollowsTheNewestLineWhileAtTheBottom)
{
    appendNumbered(1000);
    ASSERT_TRUE(waitForScrollRange(900));
    EXPECT_EQ(bar()->value(), bar()->maximum());
    EXPECT_TRUE(pane.isFollowingNewest());
    EXPECT_FALSE(pane.characterRect({999, 0}).isEmpty()) << "the newest line is in view";
    EXPECT_TRUE(pane.characterRect({0, 0}).isEmpty());

    appendNumbered(500);
    ASSERT_TRUE(waitForScrollRange(1400));
    EXPECT_EQ(bar()->value(), bar()->maximum());
    EXPECT_FALSE(pane.characterRect({1499, 0}).isEmpty());
}

TEST_F(LogPaneTest, StaysPutWhenScrolledUpAndFollowsAgainAtTheBottom)
{
    appendNumbered(1000);
    ASSERT_TRUE(waitForScrollRange(900));
    bar()->setValue(10);
    EXPECT_EQ(pane.firstVisibleLine(), 10u);
    EXPECT_FALSE(pane.isFollowingNewest());

    const int maximum = bar()->maximum();
    appendNumbered(500);
    // The 500 new one-row lines must raise the maximum by 500. Waiting for that makes sure they
    // have arrived before the view is checked for not having moved.
    ASSERT_TRUE(waitForScrollRange(maximum + 500));
    EXPECT_EQ(pane.firstVisibleLine(), 10u);
    EXPECT_EQ(bar()->value(), 10);

    bar()->setValue(bar()->maximum());
    EXPECT_TRUE(pane.isFollowingNewest());
    appendNumbered(100);
    ASSERT_TRUE(waitForScrollRange(maximum + 600));
    EXPECT_EQ(bar()->value(), bar()->maximum());
    EXPECT_FALSE(pane.characterRect({1599, 0}).isEmpty());
}

TEST_F(LogPaneTest, WheelScrollsUpAndStopsFollowing)
{
    appendNumbered(200);
    ASSERT_TRUE(waitForScrollRange(150));
    const int bottom = bar()->value();
    // An angle delta of 120 is one notch of an ordinary wheel, and positive means up, so the bar
    // should drop by the system's number of lines per notch.
    QWheelEvent wheel(QPointF(10, 10), pane.mapToGlobal(QPointF(10, 10)), {}, {0, 120},
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pane.viewport(), &wheel);
    EXPECT_EQ(bar()->value(), bottom - QApplication::wheelScrollLines());
    EXPECT_FALSE(pane.isFollowingNewest());
}

TEST_F(LogPaneTest, ABurstOfLinesIsPaintedOnce)
{
    // Lets the paints from showing the window finish before the counter is installed, or they
    // would be counted too.
    QTest::qWait(50);
    PaintCounter counter;
    pane.viewport()->installEventFilter(&counter);
    appendNumbered(5000);
    ASSERT_TRUE(waitForScrollRange(4900));
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }));
    // Gives a second paint time to turn up; without this wait the count would be read right after
    // the first.
    QTest::qWait(50);
    EXPECT_EQ(counter.paints, 1);
}

// Adds three short lines that the selection tests address by line and column. Their lengths are 7,
// 15 and 3.
class LogPaneSelection : public LogPaneTest
{
protected:
    void SetUp() override
    {
        LogPaneTest::SetUp();
        // The pane takes single bytes and the tests expect Unicode back, as in Windows-1252: E7,
        // E3 and BA keep their values, but 80 becomes U+20AC, which Latin-1 would not give.
        for (const char *line : {"abc def", "Grava\xe7\xe3o N\xba 5 \x80", "xyz"})
            pane.appendLine(line);
        // The lines have no place on screen until the next frame, and pointOf needs their boxes.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pane.characterRect({2, 0}).isEmpty(); }));
        pane.setFocus();
    }
};

TEST_F(LogPaneSelection, DragSelectsAcrossLines)
{
    QTest::mousePress(pane.viewport(), Qt::LeftButton, {}, pointOf({0, 4}));
    QTest::mouseMove(pane.viewport(), pointOf({1, 3}));
    QTest::mouseRelease(pane.viewport(), Qt::LeftButton, {}, pointOf({1, 3}));
    EXPECT_EQ(pane.selectedText(), u"def\nGra");

    QTest::mousePress(pane.viewport(), Qt::LeftButton, {}, pointOf({2, 1}));
    QTest::mouseMove(pane.viewport(), pointOf({1, 9}));
    QTest::mouseRelease(pane.viewport(), Qt::LeftButton, {}, pointOf({1, 9}));
    EXPECT_EQ(pane.selectedText(), u"N\u00BA 5 \u20AC\nx") << "dragging backwards";
}

TEST_F(LogPaneSelection, DoubleClickSelectsAWordAndTripleClickTheLine)
{
    QTest::mouseDClick(pane.viewport(), Qt::LeftButton, {}, pointOf({1, 3}));
    EXPECT_EQ(pane.selectedText(), u"Grava\u00E7\u00E3o");
    // This click comes straight after the double click at the same point, so it counts as the
    // third. The line is selected without its line break.
    QTest::mouseClick(pane.viewport(), Qt::LeftButton, {}, pointOf({1, 3}));
    EXPECT_EQ(pane.selectedText(), u"Grava\u00E7\u00E3o N\u00BA 5 \u20AC");
}

struct KeyPress
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

struct KeyCase
{
    const char *name;
    // Both ends of the selection are put here, so nothing is selected before the first key.
    Position start;
    std::vector<KeyPress> keys;
    // Text expected after the last key, with a newline for each line end crossed; empty when the
    // selection must be gone.
    std::u16string selected;
};

// Listed, and named in ctest, by its name rather than its bytes.
void PrintTo(const KeyCase &c, std::ostream *out)
{
    *out << c.name;
}

// The parameter comes through WithParamInterface because the base fixture already is a
// testing::Test; TestWithParam would bring in a second one.
class LogPaneKeys : public LogPaneSelection, public testing::WithParamInterface<KeyCase>
{
};

TEST_P(LogPaneKeys, SelectWithTheKeyboard)
{
    pane.setSelection(GetParam().start, GetParam().start);
    for (const KeyPress &press : GetParam().keys)
        QTest::keyClick(&pane, press.key, press.modifiers);
    EXPECT_EQ(pane.selectedText(), QString::fromStdU16String(GetParam().selected));
}

constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kControlShift = Qt::ControlModifier | Qt::ShiftModifier;

INSTANTIATE_TEST_SUITE_P(
    Keys, LogPaneKeys,
    testing::Values(
        KeyCase{"ShiftRight", {0, 0}, {{Qt::Key_Right, kShift}, {Qt::Key_Right, kShift}}, u"ab"},
        KeyCase{"ShiftRightAcrossTheLineEnd",
                {0, 6},
                {{Qt::Key_Right, kShift}, {Qt::Key_Right, kShift}},
                u"f\n"},
        KeyCase{"ShiftLeftAcrossTheLineStart",
                {2, 1},
                {{Qt::Key_Left, kShift}, {Qt::Key_Left, kShift}, {Qt::Key_Left, kShift}},
                u"\u20AC\nx"},
        KeyCase{"ShiftDown", {0, 0}, {{Qt::Key_Down, kShift}}, u"abc def\n"},
        KeyCase{
            "ShiftUp", {2, 0}, {{Qt::Key_Up, kShift}}, u"Grava\u00E7\u00E3o N\u00BA 5 \u20AC\n"},
        KeyCase{
            "ShiftEnd", {1, 0}, {{Qt::Key_End, kShift}}, u"Grava\u00E7\u00E3o N\u00BA 5 \u20AC"},
        KeyCase{"MoveThenShiftHome",
                {1, 0},
                {{Qt::Key_End, {}}, {Qt::Key_Home, kShift}},
                u"Grava\u00E7\u00E3o N\u00BA 5 \u20AC"},
        KeyCase{"ShiftPageDown",
                {0, 0},
                {{Qt::Key_PageDown, kShift}},
                u"abc def\nGrava\u00E7\u00E3o N\u00BA 5 \u20AC\n"},
        KeyCase{"ShiftPageUp",
                {2, 0},
                {{Qt::Key_PageUp, kShift}},
                u"abc def\nGrava\u00E7\u00E3o N\u00BA 5 \u20AC\n"},
        KeyCase{
            "ControlShiftEnd", {1, 9}, {{Qt::Key_End, kControlShift}}, u"N\u00BA 5 \u20AC\nxyz"},
        KeyCase{"ControlA",
                {1, 2},
                {{Qt::Key_A, Qt::ControlModifier}},
                u"abc def\nGrava\u00E7\u00E3o N\u00BA 5 \u20AC\nxyz"},
        KeyCase{"ArrowWithoutShiftDropsTheSelection",
                {0, 0},
                {{Qt::Key_Right, kShift}, {Qt::Key_Right, {}}},
                u""}),
    byName);

TEST_F(LogPaneSelection, ControlCCopiesTheSelectionAsUnicode)
{
    // Text left on the clipboard by something else could otherwise hide a copy that did nothing.
    QGuiApplication::clipboard()->clear();
    pane.setSelection({1, 5}, {2, 1});
    QTest::keyClick(&pane, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"\u00E7\u00E3o N\u00BA 5 \u20AC\nx");
}

TEST_F(LogPaneSelection, ContextMenuCopiesAndSelectsAll)
{
    // Finds an entry by its exact text, including the & that marks the mnemonic, and gives null if
    // there is none. The cast keeps both returns of the lambda the same type.
    const auto action = [](QMenu &menu, const QString &text) {
        for (QAction *action : menu.actions())
            if (action->text() == text)
                return action;
        return static_cast<QAction *>(nullptr);
    };
    {
        // The caller owns the menu, so the unique_ptr deletes it.
        const std::unique_ptr<QMenu> menu(pane.createStandardContextMenu());
        ASSERT_NE(action(*menu, "&Copy"), nullptr);
        EXPECT_FALSE(action(*menu, "&Copy")->isEnabled()) << "nothing is selected";
        ASSERT_NE(action(*menu, "Select All"), nullptr);
        action(*menu, "Select All")->trigger();
    }
    EXPECT_EQ(pane.selectedText(), u"abc def\nGrava\u00E7\u00E3o N\u00BA 5 \u20AC\nxyz");
    QGuiApplication::clipboard()->clear();
    // A new menu is made now that text is selected, and its copy entry must be enabled this time.
    const std::unique_ptr<QMenu> menu(pane.createStandardContextMenu());
    ASSERT_TRUE(action(*menu, "&Copy")->isEnabled());
    action(*menu, "&Copy")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), pane.selectedText());
}

TEST_F(LogPaneSelection, ClearingEmptiesThePaneAndItsSelection)
{
    // These lines follow the three from SetUp, so there is a scroll range and a selection across
    // many lines for the clear to remove.
    appendNumbered(500);
    ASSERT_TRUE(waitForScrollRange(400));
    pane.selectAll();
    pane.clearLines();
    EXPECT_EQ(pane.lineCount(), 0u);
    EXPECT_FALSE(pane.hasSelection());
    EXPECT_EQ(pane.selectedText(), u"");
    EXPECT_EQ(bar()->maximum(), 0);
    EXPECT_EQ(pane.lines().allocatedBytes(), 0u);

    // With no lines there is no position to select or click on; neither action may leave a
    // selection behind.
    QTest::keyClick(&pane, Qt::Key_A, Qt::ControlModifier);
    QTest::mouseClick(pane.viewport(), Qt::LeftButton);
    EXPECT_FALSE(pane.hasSelection());

    pane.appendLine("depois");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pane.characterRect({0, 0}).isEmpty(); }));
    EXPECT_EQ(pane.line(0), "depois");
}

TEST_F(LogPaneSelection, ScreenReadersReadTheTextAsUnicode)
{
    pane.setAccessibleName("Log de Status");
    // Qt keeps ownership of this interface, so the test must not delete it.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&pane);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Log de Status");
    EXPECT_TRUE(accessible->state().readOnly);
    QAccessibleTextInterface *text = accessible->textInterface();
    ASSERT_NE(text, nullptr);
    const QString all =
        QString::fromStdU16String(u"abc def\nGrava\u00E7\u00E3o N\u00BA 5 \u20AC\nxyz");
    EXPECT_EQ(text->characterCount(), all.size());
    EXPECT_EQ(text->text(0, text->characterCount()), all);
    EXPECT_EQ(text->text(24, -1), u"xyz");

    int start = 0;
    int end = 0;
    EXPECT_EQ(text->textAtOffset(10, QAccessible::LineBoundary, &start, &end),
              u"Grava\u00E7\u00E3o N\u00BA 5 \u20AC\n");
    EXPECT_EQ(start, 8);
    EXPECT_EQ(text->textAfterOffset(10, QAccessible::LineBoundary, &start, &end), u"xyz");
    EXPECT_EQ(text->textBeforeOffset(10, QAccessible::LineBoundary, &start, &end), u"abc def\n");
    EXPECT_EQ(text->textAtOffset(10, QAccessible::WordBoundary, &start, &end),
              u"Grava\u00E7\u00E3o");

    text->setSelection(0, 4, 10);
    EXPECT_EQ(pane.selectedText(), u"def\nGr");
    text->selection(0, &start, &end);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 10);
    EXPECT_EQ(text->offsetAtPoint(pane.viewport()->mapToGlobal(pointOf({1, 3}))), 11);
}

// A pane in a cache folder of its own, inside a temporary folder.
class LogPaneCache : public testing::Test
{
protected:
    std::filesystem::path temporary() const { return temporary_.path().toStdString(); }

    // Adds the lines and returns the folders the signal named meanwhile. The connection ends with
    // the local receiver, so a later signal cannot write to the list after it is gone.
    std::vector<std::filesystem::path> toldKeptInMemory(LogPane &pane, std::size_t lines)
    {
        std::vector<std::filesystem::path> told;
        const QObject listening;
        QObject::connect(&pane, &LogPane::linesKeptInMemory, &listening,
                         [&told](const std::filesystem::path &folder) { told.push_back(folder); });
        // The dots bring a line to about 100 bytes, so 50,000 lines make about 5 MB. Numbers start
        // from 0 on each call.
        for (std::size_t i = 0; i < lines; ++i)
            pane.appendLine("<09:00:00>linha " + std::to_string(i) + std::string(80, '.'));
        return told;
    }

private:
    // Deletes the folder and what is in it when the fixture goes.
    QTemporaryDir temporary_;
};

TEST_F(LogPaneCache, KeepsItsLinesInTheUsersCacheFolder)
{
    // Must be declared before the pane: it is then set when the pane is made and, as locals go in
    // reverse order, put back after the pane is gone.
    const EnvironmentVariable cacheHome("XDG_CACHE_HOME", temporary().c_str());
    LogPane pane;
    EXPECT_TRUE(toldKeptInMemory(pane, 50'000).empty());
    EXPECT_EQ(pane.line(49'999), "<09:00:00>linha 49999" + std::string(80, '.'));
    EXPECT_EQ(pane.lines().folder(), temporary() / "e1logger");
    EXPECT_EQ(pane.lines().memoryBytes(), 0u);
    EXPECT_GT(pane.lines().diskBytes(), 0u);
}

TEST_F(LogPaneCache, SaysOnceWhenTheCacheFolderCannotTakeItsLines)
{
    // A plain file stands where the cache home should be, so no folder can be made under it. The
    // stream is a temporary and closes at the end of this statement, so the file is there before
    // the pane is made.
    std::ofstream(temporary() / "arquivo") << "x";
    const EnvironmentVariable cacheHome("XDG_CACHE_HOME", (temporary() / "arquivo").c_str());
    LogPane pane;
    const std::filesystem::path folder = temporary() / "arquivo" / "e1logger";
    EXPECT_EQ(toldKeptInMemory(pane, 50'000), std::vector{folder}) << "once for several chunks";
    // The last line must still read back in full though the folder could not be used.
    EXPECT_EQ(pane.line(49'999), "<09:00:00>linha 49999" + std::string(80, '.'));

    // Clearing also resets the notice, so a single new line is enough to be told again.
    pane.clearLines();
    EXPECT_EQ(toldKeptInMemory(pane, 1), std::vector{folder}) << "again after a clear";
}

} // namespace
