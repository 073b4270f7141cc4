#include "terminationsignals.h"

#include <QCloseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Refuses to close the first time, as the close guard does while the
// library runs.
class GuardedWindow final : public QWidget
{
public:
    int asked = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        ++asked;
        event->setAccepted(asked > 1);
    }
};

} // namespace

TEST(TerminationSignals, AskTheWindowToCloseThroughItsGuard)
{
    GuardedWindow window;
    closeOnTerminationSignals(&window);
    window.show();

    std::raise(SIGTERM);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.asked == 1; }, 5000));
    EXPECT_TRUE(window.isVisible()) << "the guard refused";

    std::raise(SIGINT);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.asked == 2; }, 5000));
    EXPECT_FALSE(window.isVisible());
}
