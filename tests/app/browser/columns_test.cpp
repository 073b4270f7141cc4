// SPDX-License-Identifier: Apache-2.0
#include "browserfixture.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

namespace {

// Two calls, the newer one metered.
class Columns : public BrowserFixture
{
protected:
    Columns()
    {
        add(callAt("2026-12-01T08:00:00Z", 1, "1155501234", "2000"));
        calls::CallRecord metered = callAt("2026-12-02T09:00:00Z", 2, "2001", "1140041234");
        metered.meteringPulses = 7;
        add(metered);
    }

    QHeaderView &header() { return *list().horizontalHeader(); }
    bool pulsesShown() { return !header().isSectionHidden(kPulses); }

    // Shows or hides a column from the menu of the list's header.
    void toggleInMenu(const QString &title)
    {
        emit header().customContextMenuRequested(QPoint(5, 5));
        auto *menu = browser().findChild<QMenu *>(QStringLiteral("columnsMenu"));
        ASSERT_NE(menu, nullptr);
        for (QAction *action : menu->actions())
            if (action->text() == title)
                action->trigger();
        menu->close();
    }

    void forgetWhichColumnsShow()
    {
        QSettings ini(QString::fromStdString(stateFile().string()), QSettings::IniFormat);
        ini.remove(QStringLiteral("shown"));
    }

    static constexpr int kPulses = static_cast<int>(CallColumn::MeteringPulses);
};

TEST_F(Columns, ThePulsesShowOnlyWhenAskedForAndStaySo)
{
    openBrowser();
    EXPECT_FALSE(pulsesShown());
    for (int section = 0; section < kCallColumnCount; ++section)
        EXPECT_EQ(header().isSectionHidden(section), section == kPulses) << section;

    toggleInMenu(QStringLiteral("Pulsos"));
    ASSERT_TRUE(pulsesShown());
    EXPECT_EQ(column(CallColumn::MeteringPulses).join(' '), "7 0");
    // Beside the duration, before the recording's mark.
    EXPECT_EQ(header().visualIndex(kPulses),
              header().visualIndex(static_cast<int>(CallColumn::Duration)) + 1);
    toggleInMenu(QStringLiteral("Porta"));
    closeBrowser();

    openBrowser();
    EXPECT_TRUE(pulsesShown());
    EXPECT_TRUE(header().isSectionHidden(static_cast<int>(CallColumn::Port)));
}

// A state saved before the browser kept which columns show leaves the
// pulses hidden, whatever the header's own bytes say.
TEST_F(Columns, AStateWithoutTheColumnsShownHasThePulsesHidden)
{
    openBrowser();
    toggleInMenu(QStringLiteral("Pulsos"));
    closeBrowser();
    forgetWhichColumnsShow();

    openBrowser();
    EXPECT_FALSE(pulsesShown());
}

// The header a browser of eight columns saved keeps its widths; the pulses,
// which it did not have, are hidden.
TEST_F(Columns, TheColumnsSavedBeforeThePulsesKeepTheirWidths)
{
    {
        QStandardItemModel eight(0, 8);
        QTableView older;
        older.setModel(&eight);
        older.horizontalHeader()->resizeSection(static_cast<int>(CallColumn::BSignal), 222);
        QSettings ini(QString::fromStdString(stateFile().string()), QSettings::IniFormat);
        ini.setValue(QStringLiteral("browser/columns"), older.horizontalHeader()->saveState());
    }
    openBrowser();
    EXPECT_EQ(header().sectionSize(static_cast<int>(CallColumn::BSignal)), 222);
    EXPECT_FALSE(pulsesShown());
}

// A browser of nine columns saved its header and which columns showed: its
// widths and its choices stay, and the trunk, the channel and the result it
// did not have each come beside what it completes.
TEST_F(Columns, TheColumnsAddedSinceTheStateWasSavedComeInTheirPlaces)
{
    {
        QStandardItemModel nine(0, 9);
        QTableView older;
        older.setModel(&nine);
        older.horizontalHeader()->resizeSection(static_cast<int>(CallColumn::BSignal), 222);
        older.horizontalHeader()->setSectionHidden(static_cast<int>(CallColumn::Direction), true);
        // Its pulses beside the duration.
        older.horizontalHeader()->moveSection(8, 7);
        QSettings ini(QString::fromStdString(stateFile().string()), QSettings::IniFormat);
        ini.setValue(QStringLiteral("browser/columns"), older.horizontalHeader()->saveState());
        ini.beginGroup(QStringLiteral("shown"));
        for (const char *key :
             {"start", "port", "ani", "dnis", "result", "duration", "recording", "metering_pulses"})
            ini.setValue(QString::fromLatin1(key), true);
        ini.setValue(QStringLiteral("direction"), false);
    }
    openBrowser();
    QStringList titles;
    for (int visual = 0; visual < header().count(); ++visual) {
        const int section = header().logicalIndex(visual);
        if (!header().isSectionHidden(section))
            titles << list().model()->headerData(section, Qt::Horizontal).toString();
    }
    EXPECT_EQ(titles.join('|'), "Início|Tronco|Porta|Canal|Número de A|Número de B|Resultado|"
                                "Sinal B|Duração|Pulsos|Gravação");
    EXPECT_EQ(header().sectionSize(static_cast<int>(CallColumn::BSignal)), 222);
}

// The last column shown cannot be hidden: the list would have no header
// left to show the others again.
TEST_F(Columns, TheLastColumnShownStays)
{
    openBrowser();
    for (int section = 1; section < kCallColumnCount; ++section)
        header().setSectionHidden(section, true);
    emit header().customContextMenuRequested(QPoint(5, 5));
    auto *menu = browser().findChild<QMenu *>(QStringLiteral("columnsMenu"));
    ASSERT_NE(menu, nullptr);
    for (QAction *action : menu->actions())
        EXPECT_EQ(action->isEnabled(), action->text() != QStringLiteral("Início"))
            << action->text().toStdString();
    menu->close();
}

} // namespace
