// SPDX-License-Identifier: Apache-2.0
#include "browserfixture.h"
#include "casenames.h"

#include "browser/calltablemodel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

namespace {

using calls::test::at;

// Five calls over five days. By dialled number, newest first: 2003 (E)
// 08005550199 (D) 3000 (C) 1140041234 (B) 2000 (A).
class Browser : public BrowserFixture
{
protected:
    // The calls differ in what the filters ask about: B and D are outgoing, C and D unanswered,
    // and A and D share port 1. They are added a day apart, oldest first, so the list shows them
    // in the reverse of this order. A call added or changed here shifts the expected lists of the
    // tests below.
    Browser()
    {
        add(callAt("2026-12-01T08:00:00Z", 1, "1155501234", "2000", 30));
        calls::CallRecord b = callAt("2026-12-02T09:00:00Z", 2, "2001", "1140041234", 90);
        b.direction = calls::Direction::Outgoing;
        add(b);
        calls::CallRecord c = callAt("2026-12-03T10:00:00Z", 3, "21987650123", "3000");
        // Without an answer the call counts as not answered and its duration shows as 00:00; the B
        // signal set below still tells why.
        c.answer.reset();
        c.clear.reset();
        c.bSignal = 2;
        add(c);
        calls::CallRecord d = callAt("2026-12-04T11:00:00Z", 1, "2002", "08005550199");
        d.direction = calls::Direction::Outgoing;
        d.answer.reset();
        d.clear.reset();
        d.bSignal = 4;
        add(d);
        // Port 31 is channel 1 by callAt's rule, so the Port case also shows that a board's call
        // is matched by its port and not by its channel.
        add(callAt("2026-12-05T12:00:00Z", 31, "1155509999", "2003", 600));
    }

    std::string dialled() { return column(CallColumn::DialledNumber).join(' ').toStdString(); }
};

// Takes the browser and not the fixture, since the lambdas of the filter table are handed nothing
// else. The name and the widget type must both fit a child of the browser, as the pointer is used
// without a check.
template <typename Widget> Widget &child(CallBrowser &browser, const char *name)
{
    return *browser.findChild<Widget *>(QString::fromLatin1(name));
}

// Sends keystrokes instead of setting the text, so that the field's own limits on input apply, as
// LettersAreNotTyped needs. The keys add to what the field already holds.
void type(CallBrowser &browser, const char *text)
{
    QTest::keyClicks(&child<QLineEdit>(browser, "number"), text);
}

void choosePort(CallBrowser &browser, const char *port)
{
    auto &box = child<QSpinBox>(browser, "port");
    // The digits typed next replace the old port; without this, a 37 typed after a 7 would be
    // added to it.
    box.selectAll();
    QTest::keyClicks(&box, port);
}

// Steps down from the item now chosen: in a new browser one step is incoming and two are outgoing.
void chooseDirection(CallBrowser &browser, int downs)
{
    auto &box = child<QComboBox>(browser, "direction");
    for (int i = 0; i < downs; ++i)
        QTest::keyClick(&box, Qt::Key_Down);
}

// Clicks a check box on its box, which a wide one is not at its centre.
void tick(QCheckBox &box)
{
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(6, box.height() / 2));
}

// The click toggles the check box, so the bound must be off beforehand. Dividing the store's time
// by one millisecond gives the milliseconds since the epoch that Qt takes.
void setBound(CallBrowser &browser, const char *check, const char *edit, const char *utc)
{
    tick(child<QCheckBox>(browser, check));
    child<QDateTimeEdit>(browser, edit)
        .setDateTime(QDateTime::fromMSecsSinceEpoch(at(utc) / calls::milliseconds(1)));
}

// One row of the filter table: `choose` works the controls of an open browser, and `dialled` is
// the numbers listed afterwards, newest first with a space between. `choose` is a plain function
// pointer, so its lambdas cannot capture anything.
struct FilterCase
{
    const char *name;
    void (*choose)(CallBrowser &browser);
    const char *dialled;
};

// Listed, and named in ctest, by its name rather than its bytes.
void PrintTo(const FilterCase &c, std::ostream *out)
{
    *out << c.name;
}

// Adds the parameter through WithParamInterface, because Browser already derives from
// ::testing::Test and TestWithParam would bring in a second one.
class Filter : public Browser, public ::testing::WithParamInterface<FilterCase>
{
};

TEST_P(Filter, ListsTheMatchingCallsNewestFirst)
{
    openBrowser();
    GetParam().choose(browser());
    // Typing several digits changes the filter several times; the list is compared only once it
    // has settled on the last.
    waitForList();
    EXPECT_EQ(dialled(), GetParam().dialled);
}

// A number is looked for on both sides of the call: 5550 finds E and A by their callers but D by
// the number it dialled. The From and To cases both use the very second C was seized, which From
// keeps and To leaves out.
INSTANTIATE_TEST_SUITE_P(
    Table, Filter,
    ::testing::Values(
        FilterCase{"Everything", [](CallBrowser &) {}, "2003 08005550199 3000 1140041234 2000"},
        FilterCase{"PartOfTheCallingNumber", [](CallBrowser &b) { type(b, "5550"); },
                   "2003 08005550199 2000"},
        FilterCase{"PartOfTheDialledNumber", [](CallBrowser &b) { type(b, "4004"); }, "1140041234"},
        FilterCase{"OneDigit", [](CallBrowser &b) { type(b, "9"); }, "2003 08005550199 3000"},
        FilterCase{"LettersAreNotTyped", [](CallBrowser &b) { type(b, "x"); },
                   "2003 08005550199 3000 1140041234 2000"},
        FilterCase{"Port", [](CallBrowser &b) { choosePort(b, "1"); }, "08005550199 2000"},
        FilterCase{"Incoming", [](CallBrowser &b) { chooseDirection(b, 1); }, "2003 3000 2000"},
        FilterCase{"Outgoing", [](CallBrowser &b) { chooseDirection(b, 2); },
                   "08005550199 1140041234"},
        FilterCase{"AnsweredOnly",
                   [](CallBrowser &b) { tick(child<QCheckBox>(b, "answeredOnly")); },
                   "2003 1140041234 2000"},
        FilterCase{"From",
                   [](CallBrowser &b) { setBound(b, "fromOn", "from", "2026-12-03T10:00:00Z"); },
                   "2003 08005550199 3000"},
        FilterCase{"ToIsExclusive",
                   [](CallBrowser &b) { setBound(b, "toOn", "to", "2026-12-03T10:00:00Z"); },
                   "1140041234 2000"},
        FilterCase{"NumberAndDirection",
                   [](CallBrowser &b) {
                       // 555 alone would list E, D and A; the direction then drops D, which is
                       // outgoing, so both filters must hold at once.
                       type(b, "555");
                       chooseDirection(b, 1);
                   },
                   "2003 2000"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Browser, ShowsEachCallsColumns)
{
    openBrowser();
    ASSERT_EQ(list().model()->rowCount(), 5);
    // Reads the cells in the model's own column order, hidden ones included, so the pulses' 0
    // appears here although the list does not show it. The empty cell before it is the mark of a
    // recording these calls do not have.
    const auto row = [&](int r) {
        QStringList cells;
        for (int c = 0; c < kCallColumnCount; ++c)
            cells << list().model()->index(r, c).data().toString();
        return cells.join('|');
    };
    EXPECT_EQ(row(0), "05/12/2026 12:00:00|31|Entrante|1155509999|2003|Linha de Assinante Livre "
                      "com Tarifação|10:00||0|Placa 1|1|Atendida");
    EXPECT_EQ(row(1), "04/12/2026 11:00:00|1|Sainte|2002|08005550199|Congestionamento|00:00||0|"
                      "Placa 1|1|Não atendida");
    EXPECT_EQ(row(2), "03/12/2026 10:00:00|3|Entrante|21987650123|3000|Ocupada|00:00||0|Placa 1|"
                      "3|Não atendida");
    // Five calls fit in one page, so the status has no hint that scrolling brings more.
    EXPECT_EQ(status(), "5 chamadas");
}

// The columns as a new browser shows them, left to right: the trunk beside
// the start, the channel beside the port, the result before the B signal's
// meaning; the pulses hidden.
TEST_F(Browser, ShowsItsColumnsInTheOrderTheyReadBest)
{
    openBrowser();
    const QHeaderView &header = *list().horizontalHeader();
    QStringList titles;
    // Walks the places on screen and turns each into the model's section, since titles and hidden
    // flags go by section while the order under test is the visual one.
    for (int visual = 0; visual < header.count(); ++visual) {
        const int section = header.logicalIndex(visual);
        if (!header.isSectionHidden(section))
            titles << list().model()->headerData(section, Qt::Horizontal).toString();
    }
    EXPECT_EQ(titles.join('|'), "Início|Tronco|Porta|Canal|Direção|Número de A|Número de B|"
                                "Resultado|Sinal B|Duração|Gravação");
}

// Calls decoded from a trunk's capture (e1decode, the capture service) have
// no board and no port: the list shows the site that decoded them as their
// trunk, and their channel, and the port filter takes them by their
// channel, beside the boards' calls on that port.
TEST_F(BrowserFixture, ShowsTheTrunkAndChannelOfCallsHeardOutsideTheBoards)
{
    for (const int channel : {7, 8}) {
        calls::CallRecord decoded =
            callAt("2026-12-01T08:00:00Z", channel, "1155501234", "200" + std::to_string(channel));
        // callAt has already derived the channel from the port it was given; clearing the board
        // and the port only now leaves the channel as the call's one place on the trunk.
        decoded.board = 0;
        decoded.port = 0;
        add(decoded, "servidor-e1");
    }
    add(callAt("2026-12-01T09:00:00Z", 7, "1155501234", "3007"));
    // Port 37 is channel 7 as well, (37 - 1) % 30 + 1, so a filter that took every call by its
    // channel would wrongly list this one under 7.
    add(callAt("2026-12-01T10:00:00Z", 37, "1155501234", "3037"));
    openBrowser();
    EXPECT_EQ(column(CallColumn::DialledNumber).join(' '), "3037 3007 2008 2007");
    EXPECT_EQ(column(CallColumn::Trunk).join('|'), "Placa 1|Placa 1|servidor-e1|servidor-e1");
    // Four cells, of which the last two, those of the decoded calls, are empty.
    EXPECT_EQ(column(CallColumn::Port).join('|'), "37|7||");
    EXPECT_EQ(column(CallColumn::Channel).join('|'), "7|7|8|7");

    choosePort(browser(), "7");
    waitForList();
    // 3007 is found by its port and 2007 by its channel.
    EXPECT_EQ(column(CallColumn::DialledNumber).join(' '), "3007 2007");
    EXPECT_EQ(status(), "2 chamadas");
    choosePort(browser(), "37");
    waitForList();
    EXPECT_EQ(column(CallColumn::DialledNumber).join(' '), "3037");
}

TEST_F(Browser, SortsByTheColumnClicked)
{
    openBrowser();
    QHeaderView &header = *list().horizontalHeader();
    // The click goes to the header's viewport, the widget that takes its mouse events, just inside
    // the section's left edge. Each click waits for the list, so the next check sees the new
    // order.
    const auto click = [&](CallColumn column) {
        const int section = static_cast<int>(column);
        QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                          QPoint(header.sectionViewportPosition(section) + 5, header.height() / 2));
        waitForList();
    };
    click(CallColumn::Duration);
    // The shortest first; equal durations oldest first.
    EXPECT_EQ(column(CallColumn::Duration).join(' '), "00:00 00:00 00:30 01:30 10:00");
    // C and D tie at 00:00, and C, the older, comes first.
    EXPECT_EQ(dialled(), "3000 08005550199 2000 1140041234 2003");
    // The second click on a column turns the whole order round, ties included: D now comes before
    // C.
    click(CallColumn::Duration);
    EXPECT_EQ(dialled(), "2003 1140041234 2000 08005550199 3000");
    click(CallColumn::Port);
    EXPECT_EQ(column(CallColumn::Port).join(' '), "1 1 2 3 31");
    // The recording's mark is no order: the list stays sorted by port.
    click(CallColumn::Recording);
    EXPECT_EQ(header.sortIndicatorSection(), static_cast<int>(CallColumn::Port));
    EXPECT_EQ(column(CallColumn::Port).join(' '), "1 1 2 3 31");
}

// The list takes only the answer to its newest search: one asked for before
// it, answered or not, never shows.
TEST_F(Browser, AnAnswerOvertakenByANewerSearchIsDropped)
{
    // A model of its own over the fixture's store; no browser is opened, so no other filter or
    // search plays a part.
    CallTableModel model(storeFile());
    QSignalSpy searched(&model, &CallTableModel::searched);
    for (const char *number : {"4004", "3000", "555"}) {
        calls::CallFilter filter;
        filter.number = number;
        model.setFilter(filter);
    }
    // The wait runs the event loop, which the loop above never did between its filters, so the
    // first two searches are overtaken before the test lets an answer in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.searching(); }, 20'000));
    QStringList dialled;
    for (int row = 0; row < model.rowCount(); ++row)
        dialled << model.callAt(row).call.dialledNumber.c_str();
    EXPECT_EQ(dialled.join(' ').toStdString(), "2003 08005550199 2000");
    // Three filters were set but one search is announced: the overtaken ones are dropped without a
    // signal.
    EXPECT_EQ(searched.count(), 1);
}

// A call stored while the list's search runs may be missing from its answer
// (here it is not in the store the search reads): it is listed all the same.
TEST_F(Browser, ACallStoredDuringASearchIsListed)
{
    CallTableModel model(storeFile());
    calls::CallFilter filter;
    filter.number = "555";
    model.setFilter(filter);
    calls::StoredCall arrived;
    arrived.call = callAt("2026-12-06T08:00:00Z", 4, "1155507777", "2004");
    // Its id, as the store makes it: the seizure's milliseconds times 1000.
    arrived.id = arrived.call.seizure / calls::milliseconds(1) * 1000;
    // Comes before the wait, while the search is still under way. The call was never added to the
    // store, so only the model can bring it into the list; its caller holds 555, and its date, the
    // latest, puts it first.
    model.addStoredCall(arrived, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.searching(); }, 20'000));
    QStringList dialled;
    for (int row = 0; row < model.rowCount(); ++row)
        dialled << model.callAt(row).call.dialledNumber.c_str();
    EXPECT_EQ(dialled.join(' ').toStdString(), "2004 2003 08005550199 2000");
}

TEST_F(Browser, RemembersItsSizeColumnsAndFilter)
{
    openBrowser();
    browser().resize(700, 450);
    type(browser(), "555");
    chooseDirection(browser(), 1);
    list().horizontalHeader()->resizeSection(static_cast<int>(CallColumn::Result), 222);
    // Lets the searches set off by the filter end before the browser is closed.
    waitForList();
    closeBrowser();

    // A new browser over the same state file, so what is checked below can only have come from
    // what the first one saved.
    openBrowser();
    EXPECT_EQ(browser().size(), QSize(700, 450));
    EXPECT_EQ(child<QLineEdit>(browser(), "number").text(), "555");
    EXPECT_EQ(child<QComboBox>(browser(), "direction").currentText(), "Entrante");
    EXPECT_EQ(list().horizontalHeader()->sectionSize(static_cast<int>(CallColumn::Result)), 222);
    // The filter is applied as well as shown: 555 among incoming calls leaves E and A.
    EXPECT_EQ(dialled(), "2003 2000");
}

class Paging : public BrowserFixture
{
protected:
    // Two full pages and a short third one. The 50 must stay below the page size, or the third
    // load would not be the last.
    static constexpr int kCalls = 2 * CallTableModel::kPageSize + 50;

    Paging()
    {
        std::vector<calls::CallRecord> many;
        for (int i = 0; i < kCalls; ++i) {
            many.push_back(
                callAt("2026-12-01T00:00:00Z", 1 + i % 30, "1155500000", std::to_string(1000 + i)));
            // A minute apart, so no two calls share a seizure and the order of the list is never
            // left to a tie.
            many.back().seizure += calls::seconds(60) * i;
        }
        addAll(many, "Matriz");
    }

    // Needs the list to show the CallTableModel itself: with a proxy in between, the cast would
    // give null.
    const CallTableModel &model() { return *qobject_cast<const CallTableModel *>(list().model()); }
};

TEST_F(Paging, LoadsAPageAtATimeAsTheListScrolls)
{
    openBrowser();
    EXPECT_EQ(model().rowCount(), CallTableModel::kPageSize);
    // While more calls remain, the count is of the rows loaded and not of all that match.
    EXPECT_EQ(status(), QString("%1 chamadas (mais ao rolar)").arg(CallTableModel::kPageSize));
    // Each scroll to the end loads one page more: the second is full, the third brings the last
    // 50.
    for (const int expected : {2 * CallTableModel::kPageSize, kCalls}) {
        list().scrollToBottom();
        waitForList();
        EXPECT_EQ(model().rowCount(), expected);
    }
    // Scrolling again at the true end must add no rows.
    list().scrollToBottom();
    waitForList();
    EXPECT_EQ(model().rowCount(), kCalls);
    EXPECT_EQ(status(), QString("%1 chamadas").arg(kCalls));
    // Every call once, newest first, across the pages' seams.
    for (int row = 1; row < model().rowCount(); ++row)
        EXPECT_GT(model().callAt(row - 1).id, model().callAt(row).id) << "row " << row;
}

} // namespace

namespace {

// One Alt letter, and the object name of the control that should then have the focus.
struct KeyCase
{
    const char *name;
    Qt::Key key;
    const char *control;
};

// GoogleTest finds this by the type of its argument, so it has to stay in KeyCase's namespace.
void PrintTo(const KeyCase &c, std::ostream *out)
{
    *out << c.name;
}

class Keyboard : public Browser, public ::testing::WithParamInterface<KeyCase>
{
};

// Each filter and the list has its Alt letter, as the read-me lists them.
TEST_P(Keyboard, AltAndALetterReachesEachControl)
{
    openBrowser();
    // Shortcuts and the focus belong to the active window; a key sent before the window is active
    // could go unanswered.
    browser().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&browser()));
    QTest::keyClick(&browser(), GetParam().key, Qt::AltModifier);
    // A spin box's focus is on its own line edit, one of Qt's parts.
    QWidget *focused = QApplication::focusWidget();
    // Climbs from Qt's inner widget to the one the browser named: for the port, from the line edit
    // up to the spin box. With no focus, or no such parent, it ends at null, which the assertion
    // below catches.
    while (focused && focused->objectName().startsWith("qt_"))
        focused = focused->parentWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->objectName(), GetParam().control);
}

// Each control needs a letter of its own, as Qt does not settle on one control when two share a
// shortcut: De has the D, so Direcao goes by R. The names are without accents because GoogleTest
// takes only plain letters, digits and underscores in them.
INSTANTIATE_TEST_SUITE_P(Table, Keyboard,
                         ::testing::Values(KeyCase{"De", Qt::Key_D, "fromOn"},
                                           KeyCase{"Ate", Qt::Key_A, "toOn"},
                                           KeyCase{"Numero", Qt::Key_N, "number"},
                                           KeyCase{"Porta", Qt::Key_O, "port"},
                                           KeyCase{"Direcao", Qt::Key_R, "direction"},
                                           KeyCase{"SomenteAtendidas", Qt::Key_S, "answeredOnly"},
                                           KeyCase{"Chamadas", Qt::Key_C, "calls"}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
