// SPDX-License-Identifier: Apache-2.0
#include "windowfixture.h"

#include "browser/callcolumns.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace {

class CallsWindow : public WindowFixture
{
protected:
    CallBrowser *openBrowser()
    {
        QTest::mouseClick(window().btnChamadas, Qt::LeftButton);
        auto *browser = window().findChild<CallBrowser *>();
        if (browser) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return browser->settled(); }, 20'000));
        }
        return browser;
    }

    static calls::CallRecord endedCall(int channel, std::string calling, std::string dialled,
                                       calls::Time seizure)
    {
        calls::CallRecord call;
        call.board = 1;
        call.port = channel;
        call.channel = channel;
        call.seizure = seizure;
        call.end = seizure + calls::seconds(20);
        call.callingNumber = std::move(calling);
        call.dialledNumber = std::move(dialled);
        return call;
    }

    static QStringList dialled(CallBrowser &browser)
    {
        const QAbstractItemModel *model = browser.findChild<QTableView *>("calls")->model();
        QStringList numbers;
        for (int row = 0; row < model->rowCount(); ++row)
            numbers
                << model->index(row, static_cast<int>(CallColumn::DialledNumber)).data().toString();
        return numbers;
    }
};

TEST_F(CallsWindow, ChamadasOpensTheBrowserBesideTheLoggingWindow)
{
    openWindow();
    EXPECT_EQ(window().btnChamadas->text(), "&Chamadas");
    CallBrowser *browser = openBrowser();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->isVisible());
    EXPECT_TRUE(browser->isWindow());
    EXPECT_EQ(browser->windowTitle(), "Chamadas");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(window().isEnabled());

    browser->close();
    EXPECT_EQ(openBrowser(), browser) << "the browser is kept, with its filter";
    EXPECT_TRUE(browser->isVisible());
}

TEST_F(CallsWindow, CallsThatEndAppearAtTheTopWhenTheFilterTakesThem)
{
    openWindow();
    CallBrowser *browser = openBrowser();
    ASSERT_NE(browser, nullptr);
    QTest::keyClicks(browser->findChild<QLineEdit *>("number"), "5550");
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser->settled(); }, 20'000));
    ASSERT_TRUE(dialled(*browser).isEmpty());

    const calls::Time start = calls::seconds(1'796'000'000);
    emit window().callEnded(endedCall(1, "1155501234", "2000", start));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialled(*browser).size() == 1; }, 20'000));
    emit window().callEnded(endedCall(2, "2001", "3000", start + calls::seconds(60)));
    emit window().callEnded(endedCall(3, "2002", "08005550199", start + calls::seconds(120)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialled(*browser).size() >= 2; }, 20'000));
    // The writer reports its calls in order: the one between was seen and left out.
    EXPECT_EQ(dialled(*browser).join(' '), "08005550199 2000");
}

} // namespace
