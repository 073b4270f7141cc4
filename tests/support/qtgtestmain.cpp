// SPDX-License-Identifier: Apache-2.0
#include <QApplication>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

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
    const int failed = RUN_ALL_TESTS();
    // The results are written: the process ends here, without the audio
    // stack's teardown at exit, where libpulse now and then asserts on its
    // main loop (under load, after a recording was played). Leaks are still
    // looked for, with everything the tests left reachable.
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();
#endif
    std::fflush(nullptr);
    std::_Exit(failed);
}
