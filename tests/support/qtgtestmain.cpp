// SPDX-License-Identifier: Apache-2.0
#include <QApplication>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>

int main(int argc, char **argv)
{
    // Headless and in a fixed time zone and locale wherever the tests run.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("TZ", "UTC", 0);
    tzset();
    QApplication app(argc, argv);
    // QApplication takes the locale from the environment; tests read times
    // in the C locale's format.
    std::setlocale(LC_ALL, "C");
    QApplication::setApplicationName("e1logger");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
