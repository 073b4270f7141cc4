// SPDX-License-Identifier: Apache-2.0
// Opens the window "Estatísticas" over a store (the call store benchmark's
// ten million calls) and times how long its charts take to be drawn for a
// week of every trunk: from the request to the figures shown and painted.
// With a file name, also keeps a screenshot of the window.

#include "statistics/statisticswindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QTest>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: statistics_bench STORE [SCREENSHOT.png]\n");
        return 2;
    }
    StatisticsWindow window(argv[1]);
    window.resize(1100, 820);
    window.show();
    bool shown = false;
    QObject::connect(&window, &StatisticsWindow::figuresShown, [&] { shown = true; });
    if (!QTest::qWaitFor([&] { return shown; }, 60'000)) {
        std::fprintf(stderr, "statistics_bench: the figures did not come within a minute\n");
        return 1;
    }
    for (int run = 0; run < 3; ++run) {
        shown = false;
        QElapsedTimer clock;
        clock.start();
        window.findChild<QDateEdit *>("to")->setDate(QDate(2026, 6, 14 + run));
        window.findChild<QDateEdit *>("from")->setDate(QDate(2026, 6, 8 + run));
        if (!QTest::qWaitFor([&] { return shown; }, 60'000)) {
            std::fprintf(stderr, "statistics_bench: run %d's figures did not come\n", run + 1);
            return 1;
        }
        // Painted: the charts drawn on the screen, not only given their numbers.
        window.repaint();
        QApplication::processEvents();
        std::printf("run %d: a week of every trunk, charts drawn in %lld ms\n", run + 1,
                    static_cast<long long>(clock.elapsed()));
    }
    if (argc > 2)
        window.grab().save(argv[2]);
    return 0;
}
