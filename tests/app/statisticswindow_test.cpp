// SPDX-License-Identifier: Apache-2.0
#include "windowfixture.h"

#include "statistics/statisticswindow.h"
#include "storefixture.h"

#include "callstore/callstore.h"
#include "callstore/csvrows.h"
#include "filebytes.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QTableWidget>
#include <QTest>

#include <filesystem>

namespace {

using calls::test::at;

// The figures of a store whose calls a person counted: on 2 March 2026
// (UTC, the tests' zone), board 1 answers a call at 10:00 (120 s of talk,
// 132 s held) and hears busy at 10:05 (8 s); board 2 answers at 11:59 (60 s
// talked, 65 s held, 60 of them before noon).
class StatisticsTest : public ::testing::Test
{
protected:
    StatisticsTest()
    {
        calls::CallStore store(file_, calls::CallStore::OpenMode::CreateIfMissing);
        store.add("Matriz", call(1, "2026-03-02T10:00:00.000Z", 132, 10, 120));
        store.add("Matriz", call(1, "2026-03-02T10:05:00.000Z", 8, 0, 0, 2));
        store.add("Matriz", call(2, "2026-03-02T11:59:00.000Z", 65, 5, 60));
    }

    static calls::CallRecord call(int board, const char *seizure, int held, int answerAfter,
                                  int talk, int bSignal = 1)
    {
        calls::CallRecord record;
        record.board = board;
        record.channel = 1;
        record.port = (board - 1) * 60 + 1;
        record.seizure = at(seizure);
        record.end = record.seizure + calls::seconds(held);
        record.bSignal = bSignal;
        record.category = 1;
        if (answerAfter > 0) {
            record.answer = record.seizure + calls::seconds(answerAfter);
            record.clear = *record.answer + calls::seconds(talk);
        }
        return record;
    }

    // The window over the store, on that day, by the period chosen.
    std::unique_ptr<StatisticsWindow> open(int byIndex)
    {
        auto window = std::make_unique<StatisticsWindow>(file_);
        window->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !lastShown(*window).isEmpty(); }, 20'000));
        shown(*window, [&] {
            window->findChild<QDateEdit *>("from")->setDate(QDate(2026, 3, 2));
            window->findChild<QDateEdit *>("to")->setDate(QDate(2026, 3, 2));
            window->findChild<QComboBox *>("by")->setCurrentIndex(byIndex);
        });
        return window;
    }

    static QString lastShown(const StatisticsWindow &window)
    {
        return window.findChild<QLabel *>()->text();
    }

    // Runs `change` and waits until the window shows the figures it asked for.
    static void shown(StatisticsWindow &window, const std::function<void()> &change)
    {
        bool done = false;
        const auto connection =
            QObject::connect(&window, &StatisticsWindow::figuresShown, [&] { done = true; });
        change();
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 20'000));
        QObject::disconnect(connection);
        done = false;
        // A change of several controls asks several times: the last answer.
        const auto again =
            QObject::connect(&window, &StatisticsWindow::figuresShown, [&] { done = true; });
        QTest::qWait(50);
        QObject::disconnect(again);
    }

    static QString cell(const StatisticsWindow &window, int row, const QString &title)
    {
        const auto *table = window.findChild<QTableWidget *>("figures");
        for (int column = 0; column < table->columnCount(); ++column)
            if (table->horizontalHeaderItem(column)->text() == title)
                return table->item(row, column) ? table->item(row, column)->text() : QString();
        return QStringLiteral("no column ") + title;
    }

    calls::test::TempFolder folder_;
    std::filesystem::path file_ = folder_ / "Chamadas.db";
};

TEST_F(StatisticsTest, ShowsTheDaysFiguresOfEveryTrunkSummed)
{
    const auto window = open(2);
    const auto *table = window->findChild<QTableWidget *>("figures");
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(cell(*window, 0, "Período"), "02/03/2026");
    EXPECT_EQ(cell(*window, 0, "Tomadas"), "3");
    EXPECT_EQ(cell(*window, 0, "Atendidas"), "2");
    EXPECT_EQ(cell(*window, 0, "ASR"), "66,7 %");
    EXPECT_EQ(cell(*window, 0, "NER"), "100,0 %");
    EXPECT_EQ(cell(*window, 0, "ACD (s)"), "90,0");
    EXPECT_EQ(cell(*window, 0, "Ocupada"), "1");
    EXPECT_EQ(cell(*window, 0, "Pico"), "—") << "two trunks summed have no peak";
    EXPECT_EQ(cell(*window, 0, "Hora de pico"), "02/03 10:00");
    const QString sizing = window->findChild<QLabel *>("sizing")->text();
    EXPECT_TRUE(sizing.startsWith("No horário de pico (02/03/2026 10:00): 0,0 Erl; 60 canais "
                                  "bloqueiam 0,0 %; 2 bastariam para 1 % e 2 para 0,1 %."))
        << sizing.toStdString();
    EXPECT_EQ(window->findChild<QComboBox *>("trunk")->count(), 3);
}

// Every chart says its numbers: the tooltip's text of an hour.
TEST_F(StatisticsTest, ChartsGiveTheirNumbers)
{
    const auto window = open(1);
    const auto *calls = window->findChild<TrafficChart *>("callsChart");
    ASSERT_EQ(calls->content().categories.size(), 24);
    EXPECT_EQ(calls->categoryText(10), "02/03 10h: Atendida 1, Ocupada 1, Nível ou Numero Vago 0, "
                                       "Congestionamento 0, Não atendida 0, Abandonada na "
                                       "discagem 0, A cobrar recusada 0, Outros sinais B 0");
    const auto *erlangs = window->findChild<TrafficChart *>("erlangsChart");
    EXPECT_EQ(erlangs->categoryText(10), "02/03 10h: Erlangs 0,04, Canais 60, Hora de pico");
    EXPECT_EQ(erlangs->categoryText(11), "02/03 11h: Erlangs 0,02, Canais 60");
    EXPECT_TRUE(erlangs->accessibleDescription().contains("02/03 12h: Erlangs 0,00"));
    const auto *shares = window->findChild<TrafficChart *>("sharesChart");
    EXPECT_EQ(shares->categoryText(0), "Atendida: % 66,7");
    EXPECT_EQ(window->findChild<QTableWidget *>("figures")->rowCount(), 24);
}

// One trunk, its peak; the export is e1calls --stats' CSV of the table.
TEST_F(StatisticsTest, ShowsOneTrunkAndExportsItsFigures)
{
    const auto window = open(2);
    shown(*window, [&] {
        auto *trunk = window->findChild<QComboBox *>("trunk");
        trunk->setCurrentIndex(1);
        emit trunk->activated(1);
    });
    EXPECT_EQ(cell(*window, 0, "Tomadas"), "2");
    EXPECT_EQ(cell(*window, 0, "Pico"), "1");
    const auto csv = folder_ / "figures.csv";
    EXPECT_EQ(window->exportTo(csv), "");
    const std::string bytes = fileBytes(csv);
    EXPECT_EQ(bytes.substr(0, bytes.find("\r\n")), calls::figuresCsvHeader());
    EXPECT_NE(bytes.find("\r\n2026-03-02T00:00:00.000Z,Matriz,1,30,2,1,0.5000,1.0000,120.0,2.00,"),
              std::string::npos)
        << bytes;
    EXPECT_NE(window->exportTo(folder_ / "missing" / "figures.csv"), "");
}

TEST_F(StatisticsTest, AnUnreadableStoreIsTold)
{
    std::filesystem::remove(file_);
    StatisticsWindow window(file_);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lastShown(window).startsWith("Lendo"); }, 20'000));
    EXPECT_TRUE(lastShown(window).startsWith("Não foi possível ler as estatísticas: "))
        << lastShown(window).toStdString();
}

using StatisticsButton = WindowFixture;

// "Estatísticas" stands in the panel's free row and opens its window beside
// the logging one, which counts the calls that end while it is open.
TEST_F(StatisticsButton, OpensTheFiguresBesideTheLoggingWindow)
{
    openWindow();
    EXPECT_EQ(window().btnEstatisticas->text(), "&Estatísticas");
    EXPECT_EQ(window().btnEstatisticas->geometry(), QRect(262, 60, 75, 20));
    QTest::mouseClick(window().btnEstatisticas, Qt::LeftButton);
    auto *statistics = window().findChild<StatisticsWindow *>();
    ASSERT_NE(statistics, nullptr);
    EXPECT_TRUE(statistics->isWindow());
    EXPECT_EQ(statistics->windowTitle(), "Estatísticas");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    calls::CallRecord ended;
    ended.board = 1;
    ended.port = 1;
    ended.channel = 1;
    ended.seizure = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    ended.end = ended.seizure + calls::seconds(20);
    emit window().callEnded(ended);
    const auto *table = statistics->findChild<QTableWidget *>("figures");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const int last = table->rowCount() - 1;
            return last >= 0 && table->item(last, 1) && table->item(last, 1)->text() == "1";
        },
        20'000));
}

} // namespace
