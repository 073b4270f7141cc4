// SPDX-License-Identifier: Apache-2.0
// Measures the log pane against QPlainTextEdit, the pane it replaced, with
// status lines like the program writes. See bench/README.md.

#include "encoding/cp1252.h"
#include "logfile.h"
#include "panes/logpane.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QImage>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Fills a LogPane and a QPlainTextEdit with the same cycled lines and compares their speed, memory
// and painting, and for the LogPane also saving and resizing. The append overloads and the Pane
// template parameter let one set of functions drive both widgets, so each is measured the same
// way. main prints the rate with the event loop turned after each line first, then runs the long
// bursts, and prints their figures once both panes are gone. A missed goal only prints a verdict;
// the exit status stays 0.
constexpr std::size_t kMillion = 1'000'000;
constexpr int kRefills = 3;

struct Options
{
    std::size_t lines = 10 * kMillion;
    std::size_t baselineLines = kMillion;
    std::size_t turnLines = 500'000;
    std::size_t baselineTurnLines = 20'000;
    std::filesystem::path folder = QDir::tempPath().toStdString();
};

// Distinct status lines of about 110 characters, cycled through.
std::vector<std::string> makeLines()
{
    // Every format must take exactly two unsigned values, because one snprintf call below serves
    // them all with the same two arguments.
    static const char *const events[] = {
        "(OnLoggerEvent) - Logger LineReady - E1: %010u - CallerId: 21%09u - Entrante",
        "(OnR2Received) - Sinal R2 recebido: Grupo B, sinal %u, span %u, sentido para trás",
        "(OnDigitDetected) - Dígito MF detectado: %u, duração %u ms, nível -12 dBm, span 1",
        "(OnRecordStart) - Gravação iniciada em 14\\Porta_%u_20240611_%u.wav, canal livre",
    };
    std::vector<std::string> lines;
    char text[256];
    // For example, i = 4095 gives "<01:08:15>(Porta 136) " followed by the fourth event. 4096 is a
    // multiple of the four events, so they keep alternating when callers wrap round to the first
    // line.
    for (unsigned i = 0; i < 4096; ++i) {
        const std::string event =
            cp1252::fromUtf8(events[i % std::size(events)]); // the pane holds Windows-1252
        const int length = std::snprintf(text, sizeof text, "<%02u:%02u:%02u>(Porta %u) ",
                                         i / 3600 % 24, i / 60 % 60, i % 60, i % 360 + 1);
        std::string line(text, static_cast<std::size_t>(length));
        // snprintf returns the length the whole text needs, even if it was cut, so an event must
        // format to less than 256 bytes for the append below to stay within the buffer.
        const int rest = std::snprintf(text, sizeof text, event.c_str(), 1'100'000'000u + i * 7919u,
                                       900'000'000u + i * 104'729u);
        line.append(text, static_cast<std::size_t>(rest));
        lines.push_back(std::move(line));
    }
    return lines;
}

// Counts bytes, which in Windows-1252 are also characters. The list must not be empty, since its
// size is the divisor.
double averageLength(const std::vector<std::string> &lines)
{
    double total = 0;
    for (const std::string &line : lines)
        total += static_cast<double>(line.size());
    return total / static_cast<double>(lines.size());
}

// The process's resident memory: the panes take theirs from the system in
// different ways, so only what is resident compares them fairly.
std::size_t residentBytes()
{
    std::FILE *statm = std::fopen("/proc/self/statm", "r");
    unsigned long long size = 0;
    unsigned long long resident = 0;
    // The second field is the resident size in pages, so 25,000 pages of 4096 bytes come to
    // 102,400,000 bytes. Without it no memory figure would mean anything, hence the exit.
    if (!statm || std::fscanf(statm, "%llu %llu", &size, &resident) != 2) {
        std::perror("/proc/self/statm");
        std::exit(1);
    }
    std::fclose(statm);
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

double seconds(const QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

void settle()
{
    // Handling one event can post others, such as a repaint after a layout, so a few passes let
    // the follow-up work run too. It does not wait for timers that are not yet due.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void append(QPlainTextEdit &pane, const std::string &line)
{
    // The conversion to UTF-16 is part of the baseline's measured cost, as QPlainTextEdit takes a
    // QString while LogPane is handed the bytes as they are.
    pane.appendPlainText(QString::fromStdU16String(cp1252::toUtf16(line)));
}

void append(LogPane &pane, const std::string &line)
{
    pane.appendLine(line);
}

// The status pane as the window shows it.
template <typename Pane> std::unique_ptr<Pane> makePane(QWidget &window)
{
    // The pane is a child of the window but owned by the returned pointer, which must let go of it
    // before the window is destroyed, or both would delete it.
    auto pane = std::make_unique<Pane>(&window);
    pane->setGeometry(2, 16, 416, 203);
    pane->show();
    // Decided at compile time, so LogPane need not offer these setters.
    if constexpr (std::is_same_v<Pane, QPlainTextEdit>) {
        pane->setReadOnly(true);
        pane->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    // Showing and first layout are finished here, so they do not count in the caller's timing.
    settle();
    return pane;
}

template <typename Pane>
double linesPerSecondWithTurns(QWidget &window, const std::vector<std::string> &lines,
                               std::size_t count)
{
    const auto pane = makePane<Pane>(window);
    QElapsedTimer timer;
    timer.start();
    // Each turn of the event loop lets the pane do the work it put off, so this rate includes
    // refreshing after single lines, unlike burst().
    for (std::size_t i = 0; i < count; ++i) {
        append(*pane, lines[i % lines.size()]);
        QCoreApplication::processEvents();
    }
    return static_cast<double>(count) / seconds(timer);
}

struct Paints
{
    // Milliseconds, whereas the times in Cost and Save are seconds.
    double top = 0;
    double middle = 0;
    double end = 0;
    double worst() const { return std::max({top, middle, end}); }
};

template <typename Pane> double paintAt(Pane &pane, double where)
{
    QScrollBar *bar = pane.verticalScrollBar();
    // The position is a fraction of the scroll range, cut to a whole step: 0.5 of a maximum of
    // 999,999 gives 499,999.
    bar->setValue(static_cast<int>(where * bar->maximum()));
    // Repaints caused by the scrolling run now, and the image is allocated before the timer
    // starts, so only the render is timed.
    settle();
    QImage image(pane.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer timer;
    timer.start();
    pane.viewport()->render(&image);
    return seconds(timer) * 1e3;
}

template <typename Pane> Paints paints(Pane &pane)
{
    Paints result;
    result.top = paintAt(pane, 0);
    result.middle = paintAt(pane, 0.5);
    result.end = paintAt(pane, 1);
    return result;
}

// A stretch of work: its time on the clock, the processor time of this
// thread (which other busy processes on the machine do not inflate) and the
// page faults taken to get fresh memory from the system.
struct Cost
{
    double wall = 0;
    double processor = 0;
    long faults = 0;
};

Cost costSoFar()
{
    timespec processor{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &processor);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // The wall time stays 0 because burst() takes it from its own timer. The other two are running
    // totals, of use only as the difference of two calls; the faults are those of the whole
    // process, not just this thread.
    return {0, static_cast<double>(processor.tv_sec) + static_cast<double>(processor.tv_nsec) / 1e9,
            usage.ru_minflt};
}

struct Burst
{
    std::size_t lines = 0;
    double linesPerSecond = 0;
    double bytesPerLineAt1M = 0;
    double bytesPerLineAtEnd = 0;
    Cost firstSlice;
    Cost lastSlice;
    std::size_t slice = 0;
    Paints paint;
};

// Appends in one burst, the event loop running only at the end; timed by
// slices of a tenth, so the last slice can be set against the first.
template <typename Pane>
Burst burst(Pane &pane, const std::vector<std::string> &lines, std::size_t count)
{
    Burst result;
    result.lines = count;
    // The count must be a multiple of ten and at least ten, which parse() sees to: ten slices then
    // end exactly at count, while a slice of 0 would never advance the loop.
    result.slice = count / 10;
    const std::size_t residentBefore = residentBytes();
    double total = 0;
    for (std::size_t done = 0; done < count;) {
        // Read before the timer starts and again after the last append, so that the slice's
        // processor time and faults cover the same appends as its wall time.
        const Cost before = costSoFar();
        QElapsedTimer timer;
        timer.start();
        const std::size_t end = done + result.slice;
        for (; done < end; ++done)
            append(pane, lines[done % lines.size()]);
        const Cost after = costSoFar();
        const Cost slice{seconds(timer), after.processor - before.processor,
                         after.faults - before.faults};
        total += slice.wall;
        if (done == result.slice)
            result.firstSlice = slice;
        // Overwritten by each slice, so the tenth one remains.
        result.lastSlice = slice;
        // Read between slices, outside the timed stretch. With the default 10,000,000 lines the
        // first slice ends exactly here; a count of one million is left to the reading after the
        // event loop has run.
        if (done == kMillion && count > kMillion)
            result.bytesPerLineAt1M =
                static_cast<double>(residentBytes() - residentBefore) / static_cast<double>(done);
    }
    // Work the pane put off during the appends is charged to the burst, so deferring it does not
    // make a pane look faster.
    QElapsedTimer timer;
    timer.start();
    settle();
    total += seconds(timer);
    result.linesPerSecond = static_cast<double>(count) / total;
    result.bytesPerLineAtEnd =
        static_cast<double>(residentBytes() - residentBefore) / static_cast<double>(count);
    if (count == kMillion)
        result.bytesPerLineAt1M = result.bytesPerLineAtEnd;
    // Painting comes after the memory readings, so whatever it allocates is not counted as memory
    // per line.
    result.paint = paints(pane);
    return result;
}

double timeIt(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return seconds(timer);
}

void writeAtOnce(const std::filesystem::path &file, const std::string &bytes)
{
    std::FILE *out = std::fopen(file.c_str(), "wb");
    // The close belongs to the timed work, as it flushes what stdio still buffers, and it can
    // report a write error that fwrite did not.
    if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
        std::fclose(out) != 0) {
        std::perror("single write");
        std::exit(1);
    }
}

struct Save
{
    double paneSeconds = 0;
    double singleWriteSeconds = 0;
};

// Each way twice, alternating, keeping the better time of each.
Save save(const LogPane &pane, const std::filesystem::path &folder)
{
    // The bytes are gathered before timing starts, so the single write is measured without the
    // cost of collecting the blocks.
    std::string bytes;
    bytes.reserve(pane.lines().savedSize());
    pane.lines().forEachBlock([&bytes](std::string_view block) { bytes += block; });
    const std::filesystem::path file = folder / "panes_bench_Log.txt";
    // Starting values larger than any real time, so the first round always replaces them.
    Save result{1e9, 1e9};
    for (int round = 0; round < 2; ++round) {
        result.singleWriteSeconds =
            std::min(result.singleWriteSeconds, timeIt([&] { writeAtOnce(file, bytes); }));
        // Removed after each write, so that both ways create a new file rather than one of them
        // overwriting the other's.
        std::filesystem::remove(file);
        result.paneSeconds = std::min(result.paneSeconds, timeIt([&] { saveLog(pane, file); }));
        std::filesystem::remove(file);
    }
    return result;
}

void verdict(bool met)
{
    std::printf("  %s\n", met ? "met" : "NOT MET");
}

Options parse(int argc, char **argv)
{
    Options options;
    // Arguments are read in pairs: an unknown name is skipped with its value, and a last name
    // without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char *value = argv[i + 1];
        if (name == "--lines")
            options.lines = std::strtoull(value, nullptr, 10);
        else if (name == "--baseline-lines")
            options.baselineLines = std::strtoull(value, nullptr, 10);
        else if (name == "--turn-lines")
            options.turnLines = std::strtoull(value, nullptr, 10);
        else if (name == "--baseline-turn-lines")
            options.baselineTurnLines = std::strtoull(value, nullptr, 10);
        else if (name == "--folder")
            options.folder = value;
    }
    // Rounded down to the multiple of ten that burst() needs, with a floor: 1,234,567 becomes
    // 1,234,560 and 5 becomes 1,000,000. For the baseline 25 becomes 20 and 7 becomes 10.
    options.lines = std::max(options.lines / 10 * 10, kMillion);
    options.baselineLines = std::max<std::size_t>(options.baselineLines / 10 * 10, 10);
    return options;
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks the platform as it is constructed. The 0 keeps a
    // value already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // Parsed after QApplication has taken its own options out of argv, which would otherwise upset
    // the pairs.
    const Options options = parse(argc, argv);

    QWidget window;
    QFont font("Verdana");
    font.setPixelSize(11);
    window.setFont(font);
    window.resize(776, 476);
    window.show();
    settle();

    const std::vector<std::string> lines = makeLines();
    const double textBytes = averageLength(lines);
    // QFontInfo gives the font actually in use, which differs from the one requested where Verdana
    // is not installed.
    std::printf("Log pane benchmark: status lines of %.1f bytes on average, pane 416 x 203,\n"
                "font %s %d px, Qt %s, platform %s\n\n",
                textBytes, qPrintable(QFontInfo(font).family()), QFontInfo(font).pixelSize(),
                qVersion(), qPrintable(QGuiApplication::platformName()));

    // The two counts differ widely, but only rates are compared, so the slow baseline can run far
    // fewer lines.
    const double turnBaseline =
        linesPerSecondWithTurns<QPlainTextEdit>(window, lines, options.baselineTurnLines);
    const double turnPane = linesPerSecondWithTurns<LogPane>(window, lines, options.turnLines);
    std::printf("Lines per second, event loop turned after each line (%zu vs %zu lines):\n"
                "  QPlainTextEdit %.0f, LogPane %.0f: %.0f times; goal at least 20 times\n",
                options.baselineTurnLines, options.turnLines, turnBaseline, turnPane,
                turnPane / turnBaseline);
    verdict(turnPane >= 20 * turnBaseline);

    // The LogPane goes first, so that its appends, like QPlainTextEdit's,
    // get fresh memory from the system rather than memory another pane freed.
    // It is then cleared and filled again, a few times, keeping each slice's
    // best: the system mostly hands back the memory the pane just returned,
    // so these fills show the pane's own cost with little of the system's
    // search for fresh memory, which varies with what else the machine runs.
    Burst ours;
    Burst refill;
    double resize = 0;
    Save saved;
    std::size_t savedSize = 0;
    {
        const auto pane = makePane<LogPane>(window);
        ours = burst(*pane, lines, options.lines);
        for (int round = 0; round < kRefills; ++round) {
            pane->clearLines();
            const Burst again = burst(*pane, lines, options.lines);
            // The first and last slices are chosen separately by processor time, so they may come
            // from different rounds.
            if (round == 0 || again.firstSlice.processor < refill.firstSlice.processor)
                refill.firstSlice = again.firstSlice;
            if (round == 0 || again.lastSlice.processor < refill.lastSlice.processor)
                refill.lastSlice = again.lastSlice;
            refill.slice = again.slice;
        }
        // The event loop does not run in here, so only what resize() does directly is timed, not
        // repaints left for later. The pane ends at its original size.
        resize = timeIt([&] {
            pane->resize(300, 203);
            pane->resize(416, 203);
        });
        saved = save(*pane, options.folder);
        savedSize = pane->lines().savedSize();
    }
    // The LogPane is already destroyed here; events left over from it are handled before the
    // baseline is measured.
    settle();
    Burst baseline;
    {
        const auto pane = makePane<QPlainTextEdit>(window);
        baseline = burst(*pane, lines, options.baselineLines);
    }

    std::printf("\nLines per second in one burst (%zu vs %zu lines):\n"
                "  QPlainTextEdit %.0f, LogPane %.0f: %.0f times\n",
                baseline.lines, ours.lines, baseline.linesPerSecond, ours.linesPerSecond,
                ours.linesPerSecond / baseline.linesPerSecond);

    const auto perLine = [textBytes](double bytes) {
        // Both figures are cut, not rounded: 132.9 bytes against a text of 110 print as "132 bytes
        // (1.20 times the text)".
        return std::to_string(static_cast<long>(bytes)) + " bytes (" +
               std::to_string(bytes / textBytes).substr(0, 4) + " times the text)";
    };
    std::printf(
        "\nMemory per line at 1 million lines:\n  QPlainTextEdit %s\n  LogPane %s\n"
        "  LogPane uses %.3f of QPlainTextEdit's; goal at most 0.2 and 1.3 times the text\n",
        perLine(baseline.bytesPerLineAt1M).c_str(), perLine(ours.bytesPerLineAt1M).c_str(),
        ours.bytesPerLineAt1M / baseline.bytesPerLineAt1M);
    verdict(ours.bytesPerLineAt1M <= 0.2 * baseline.bytesPerLineAt1M &&
            ours.bytesPerLineAt1M <= 1.3 * textBytes);
    std::printf("Memory per line at %zu lines:\n", ours.lines);
    // Shown only for equal counts, as figures at different lengths would not compare; with the
    // default options it is left out.
    if (baseline.lines == ours.lines)
        std::printf("  QPlainTextEdit %s\n", perLine(baseline.bytesPerLineAtEnd).c_str());
    std::printf("  LogPane %s; goal at most 1.3 times the text\n",
                perLine(ours.bytesPerLineAtEnd).c_str());
    verdict(ours.bytesPerLineAtEnd <= 1.3 * textBytes);

    const auto describe = [](const char *name, const Burst &burst) {
        const Cost &first = burst.firstSlice;
        const Cost &last = burst.lastSlice;
        std::printf("  %s, %zu lines each, last against first:\n"
                    "    clock %.0f against %.0f ms (%.2f times); processor %.0f against %.0f ms "
                    "(%.2f times); page faults %ld against %ld\n",
                    name, burst.slice, last.wall * 1e3, first.wall * 1e3, last.wall / first.wall,
                    last.processor * 1e3, first.processor * 1e3, last.processor / first.processor,
                    last.faults, first.faults);
    };
    std::printf("\nCost of the last tenth of the appends against the first:\n");
    describe("QPlainTextEdit", baseline);
    describe("LogPane, fresh memory", ours);
    describe(("LogPane, filled again after clearing, best of " + std::to_string(kRefills)).c_str(),
             refill);
    // Judged on processor time from the refills: a first slice of 100 ms allows a last one of up
    // to 125 ms.
    const double growth = refill.lastSlice.processor / refill.firstSlice.processor;
    std::printf("  goal flat: the LogPane's processor time, filled again, at most 1.25 times\n");
    verdict(growth <= 1.25);

    std::printf("\nPainting one viewport, top / middle / end (ms):\n"
                "  QPlainTextEdit, %zu lines: %.2f / %.2f / %.2f\n"
                "  LogPane, %zu lines: %.2f / %.2f / %.2f; goal under 5 ms each\n",
                baseline.lines, baseline.paint.top, baseline.paint.middle, baseline.paint.end,
                ours.lines, ours.paint.top, ours.paint.middle, ours.paint.end);
    verdict(ours.paint.worst() < 5);

    std::printf("\nResizing the LogPane twice at %zu lines: %.2f ms\n", ours.lines, resize * 1e3);
    std::printf("\nSaving %zu lines (%.0f MB) to %s:\n"
                "  LogPane %.0f ms, one write of the same bytes %.0f ms: %.2f times; goal at most "
                "1.5 times\n",
                ours.lines, static_cast<double>(savedSize) / 1e6, options.folder.c_str(),
                saved.paneSeconds * 1e3, saved.singleWriteSeconds * 1e3,
                saved.paneSeconds / saved.singleWriteSeconds);
    verdict(saved.paneSeconds <= 1.5 * saved.singleWriteSeconds);
    return 0;
}
