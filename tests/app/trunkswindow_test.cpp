// SPDX-License-Identifier: Apache-2.0
// "Troncos": the boards' trunks right now, from the events the window
// handles, with their alarms kept in the store.
#include "windowfixture.h"

#include "ambaro/dispids.h"
#include "callstore/callstore.h"
#include "trunks/channeltablemodel.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace id = ambaro::dispid;

namespace {

// Board 2's channel 5: port 65 carries the network's direction, 95 the PBX's.
constexpr std::int16_t kNetworkPort = 65;
constexpr std::int16_t kPbxPort = 95;
constexpr int kRow = 4;

class TrunksWindowTest : public WindowFixture
{
protected:
    TrunksWindowTest() { openWindow(); }

    TrunksWindow *openTrunks()
    {
        QTest::mouseClick(window().btnTroncos, Qt::LeftButton);
        return window().findChild<TrunksWindow *>();
    }
    void line(std::int16_t port, std::int16_t abcd) { raise(id::OnR2Received, {port, abcd}); }
    void logger(std::int16_t port, std::int16_t status)
    {
        raise(id::OnLoggerEvent, {port, status});
    }
    static QString cell(BoardPage &page, int column)
    {
        return page.model()->index(kRow, column).data().toString();
    }
};

TEST_F(TrunksWindowTest, TroncosOpensBesideTheLoggingWindow)
{
    EXPECT_EQ(window().btnTroncos->text(), "&Troncos");
    TrunksWindow *trunks = openTrunks();
    ASSERT_NE(trunks, nullptr);
    EXPECT_TRUE(trunks->isVisible());
    EXPECT_TRUE(trunks->isWindow());
    EXPECT_EQ(trunks->windowTitle(), "Troncos");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(openTrunks(), trunks);
}

TEST_F(TrunksWindowTest, FollowsACallFromItsSeizureToItsEnd)
{
    TrunksWindow *trunks = openTrunks();
    e1Numbers[kNetworkPort] = "4002";
    callerIds[kNetworkPort] = "1133224455";
    control().answer(id::GetCallDirection, std::int16_t{1});

    line(kNetworkPort, 0b0001);
    trunks->refresh();
    BoardPage *page = trunks->page(2);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(trunks->tabs()->tabText(0), "Placa 2");
    EXPECT_EQ(cell(*page, ChannelTableModel::State), "ocupado");
    EXPECT_EQ(cell(*page, ChannelTableModel::Direction), "Entrante");

    raise(id::OnDigitDetected, {kNetworkPort, std::int16_t{'4'}});
    raise(id::OnDigitDetected, {kNetworkPort, std::int16_t{'0'}});
    trunks->refresh();
    EXPECT_EQ(cell(*page, ChannelTableModel::State), "discando");
    EXPECT_EQ(cell(*page, ChannelTableModel::Digits), "40");

    logger(kNetworkPort, 1);
    trunks->refresh();
    EXPECT_EQ(cell(*page, ChannelTableModel::State), "chamando");
    EXPECT_EQ(cell(*page, ChannelTableModel::Dialled), "4002");

    line(kPbxPort, 0b0101);
    logger(kNetworkPort, 22);
    setClock(2024, 1, 31, 14, 25, 10);
    trunks->refresh();
    EXPECT_EQ(cell(*page, ChannelTableModel::State), "em conversação");
    EXPECT_EQ(cell(*page, ChannelTableModel::Calling), "1133224455");
    EXPECT_EQ(cell(*page, ChannelTableModel::Elapsed), "02:05");
    // A word on its colour, never the colour alone.
    EXPECT_TRUE(
        page->model()->index(kRow, ChannelTableModel::State).data(Qt::BackgroundRole).isValid());

    line(kNetworkPort, 0b1001);
    trunks->refresh();
    EXPECT_EQ(cell(*page, ChannelTableModel::State), "desligando");
    logger(kNetworkPort, 23);
    line(kPbxPort, 0b1001);
    trunks->refresh();
    EXPECT_EQ(cell(*page, ChannelTableModel::State), "livre");
    EXPECT_EQ(cell(*page, ChannelTableModel::Dialled), "");
}

TEST_F(TrunksWindowTest, AChosenChannelShowsItsCallsEvents)
{
    TrunksWindow *trunks = openTrunks();
    line(kNetworkPort, 0b0001);
    raise(id::OnDigitDetected, {kNetworkPort, std::int16_t{'7'}});
    raise(id::OnCallerID, {kNetworkPort, std::u16string(u"81999990000")});
    trunks->refresh();
    BoardPage *page = trunks->page(2);
    ASSERT_NE(page, nullptr);
    page->channels()->setCurrentIndex(page->model()->index(kRow, 0));
    ASSERT_EQ(page->events()->count(), 3);
    EXPECT_TRUE(page->events()->item(0)->text().endsWith("Sinal de linha da rede: 0001"));
    EXPECT_TRUE(page->events()->item(1)->text().endsWith("Sinal MF da rede: 7"));
    EXPECT_TRUE(page->events()->item(2)->text().endsWith("Número de A: 81999990000"));
    line(kPbxPort, 0b1101);
    trunks->refresh();
    EXPECT_EQ(page->events()->count(), 4);
}

TEST_F(TrunksWindowTest, ASpansAlarmIsShownListedAndKept)
{
    TrunksWindow *trunks = openTrunks();
    // Board 1's second span loses its signal for 40 s.
    raise(id::OnE1Alarm, {std::int16_t{1}, std::int16_t{1}, std::int16_t{16}, std::int16_t{1}});
    trunks->refresh();
    BoardPage *page = trunks->page(1);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->span(2)->text().contains("EM ALARME: perda de sinal (LOS)"));
    EXPECT_TRUE(page->span(1)->text().contains("sem alarme"));
    ASSERT_EQ(page->alarms()->rowCount(), 1);
    EXPECT_EQ(page->alarms()->item(0, 3)->text(), "");
    setClock(2024, 1, 31, 14, 23, 45);
    raise(id::OnE1Alarm, {std::int16_t{1}, std::int16_t{1}, std::int16_t{16}, std::int16_t{0}});
    trunks->refresh();
    EXPECT_TRUE(page->span(2)->text().contains("sem alarme"));
    EXPECT_EQ(page->alarms()->item(0, 4)->text(), "00:40");

    const std::filesystem::path store = folder() / "Chamadas.db";
    std::vector<calls::StoredAlarm> kept;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            if (!std::filesystem::exists(store))
                return false;
            try {
                kept = calls::CallStore(store, calls::CallStore::OpenMode::ReadOnly).alarms({});
            } catch (const calls::StoreError &) {
                // Not made yet: the writer opens it on its own thread.
                return false;
            }
            return !kept.empty() && kept.front().interval.end.has_value();
        },
        10'000));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].interval.trunk, 1);
    EXPECT_EQ(kept[0].interval.span, 2);
    EXPECT_EQ(calls::inSeconds(*kept[0].interval.end - kept[0].interval.start), 40.0);
}

TEST_F(TrunksWindowTest, ACaptureBoardsCrc4ErrorsAreCountedWithoutAStatusLine)
{
    TrunksWindow *trunks = openTrunks();
    window().memStatus->clearLines();
    raise(id::OnE1Alarm, {std::int16_t{1}, std::int16_t{1}, std::int16_t{256}, std::int16_t{17}});
    trunks->refresh();
    BoardPage *page = trunks->page(1);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->span(2)->text().contains("sem alarme; no último minuto: 17 erros CRC-4"));
    EXPECT_TRUE(statusLines().empty());
}

TEST_F(TrunksWindowTest, TheStatusPaneSaysWhatItSaidBefore)
{
    openTrunks();
    raise(id::OnE1Alarm, {std::int16_t{2}, std::int16_t{1}, std::int16_t{16}, std::int16_t{1}});
    EXPECT_EQ(withoutTime(statusLines()).back(), "(OnE1Alarm) - Placa 2 ->Perda de sinal ON");
}

} // namespace
