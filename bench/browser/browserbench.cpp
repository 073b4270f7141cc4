// SPDX-License-Identifier: Apache-2.0
// Opens the call browser over a large store, read-only, and times what a
// user waits for: the window with its first page, the matches of a number
// typed, and pages fetched while scrolling deep. A timer beating every
// millisecond on the UI thread measures the longest the window froze.

#include "browser/callbrowser.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char *kDefaultStore = "/tmp/e1logger-bench/Chamadas.db";
constexpr int kScrollPages = 100;
constexpr int kWaitMs = 600'000;
// A fast typist's pace, about 80 words a minute.
constexpr int kDefaultKeyGapMs = 150;

// The longest gap between beats of a timer on the UI thread.
class FreezeMeter final
{
public:
    FreezeMeter()
    {
        beat_.setInterval(1);
        QObject::connect(&beat_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, clock_.restart()); });
    }
    void start()
    {
        longest_ = 0;
        clock_.start();
        beat_.start();
    }
    qint64 stop()
    {
        beat_.stop();
        return std::max(longest_, clock_.elapsed());
    }

private:
    QTimer beat_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

bool waitSettled(const CallBrowser &browser)
{
    return QTest::qWaitFor([&] { return browser.settled(); }, kWaitMs);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::string store = kDefaultStore;
    // Parts of numbers the store benchmark times too (bench/README.md).
    const std::vector<std::string> kDefaultNumbers = {"4130034967", "5550123", "2345", "119"};
    std::vector<std::string> numbers;
    int keyGapMs = kDefaultKeyGapMs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--store" && i + 1 < argc) {
            store = argv[++i];
        } else if (arg == "--number" && i + 1 < argc) {
            numbers.push_back(argv[++i]);
        } else if (arg == "--key-gap" && i + 1 < argc) {
            keyGapMs = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: browser_bench [--store FILE] [--number DIGITS]... "
                                 "[--key-gap MS]\n");
            return 2;
        }
    }
    if (numbers.empty())
        numbers = kDefaultNumbers;
    QTemporaryDir state;
    FreezeMeter freeze;
    std::printf("store %s (opened read-only)\n", store.c_str());

    QElapsedTimer clock;
    freeze.start();
    clock.start();
    CallBrowser browser({store,
                         std::filesystem::path(store).parent_path(),
                         state.filePath("chamadas.conf").toStdString(),
                         {}});
    browser.show();
    auto *list = browser.findChild<QTableView *>("calls");
    if (!waitSettled(browser) || list->model()->rowCount() == 0) {
        std::fprintf(stderr, "browser_bench: no first page\n");
        return 1;
    }
    std::printf("open, first page of %d shown: %.1f ms (longest freeze %lld ms)\n",
                list->model()->rowCount(), clock.nsecsElapsed() / 1e6, freeze.stop());

    auto *number = browser.findChild<QLineEdit *>("number");
    for (const std::string &digits : numbers) {
        number->clear();
        waitSettled(browser);
        freeze.start();
        // Each key but the last is followed by the typist's gap, during
        // which the list may already search for what was typed so far.
        for (std::size_t key = 0; key + 1 < digits.size(); ++key) {
            QTest::keyClick(number, digits[key]);
            if (keyGapMs > 0)
                QTest::qWait(keyGapMs);
        }
        QTest::keyClick(number, digits.back());
        clock.start();
        waitSettled(browser);
        const double shown = clock.nsecsElapsed() / 1e6;
        std::printf("typed %s, %d ms a key: %d matches shown %.1f ms after the last key (%d ms "
                    "of it the typing pause; longest freeze %lld ms)\n",
                    digits.c_str(), keyGapMs, list->model()->rowCount(), shown,
                    CallBrowser::kFilterDelayMs, freeze.stop());
    }

    number->clear();
    waitSettled(browser);
    std::vector<double> frames;
    freeze.start();
    for (int page = 0; page < kScrollPages; ++page) {
        const int before = list->model()->rowCount();
        clock.start();
        list->scrollToBottom();
        if (!waitSettled(browser) || list->model()->rowCount() == before)
            break;
        frames.push_back(clock.nsecsElapsed() / 1e6);
    }
    const qint64 longest = freeze.stop();
    std::printf("scrolled %zu pages deep (%d calls): page shown median %.1f ms, slowest %.1f ms "
                "(longest freeze %lld ms)\n",
                frames.size(), list->model()->rowCount(), median(frames),
                frames.empty() ? 0.0 : *std::max_element(frames.begin(), frames.end()), longest);
    return 0;
}
