// SPDX-License-Identifier: Apache-2.0
// Measures the memory the status pane holds over a long session: hours of a
// busy site's status lines appended to a LogPane that keeps its lines in the
// user's cache folder, then to one that keeps them in the process's memory
// (its cache folder cannot be used, so it does what every pane did before).
// Reports the process's anonymous and file-backed resident memory, the cache
// file's disk space and the process's mappings as the lines grow and after
// the pane is cleared ("Limpa Log"). See bench/README.md.
//
// Usage: panes_memory [--hours H, default 24] [--calls-per-minute N, default 600]
//                     [--cache FOLDER, taken as XDG_CACHE_HOME]

#include "format/logline.h"
#include "format/messages.h"
#include "format/signalling.h"
#include "panes/logpane.h"
#include "platform/pagefile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr double kMB = 1 << 20;
constexpr double kHoursPerWeek = 7 * 24;
// Lines appended between two turns of the event loop, in which the pane
// refreshes its scroll bar and paints.
constexpr std::size_t kLinesPerTurn = 1'000'000;

struct Options
{
    double hours = 24;
    int callsPerMinute = 600;
};

// The status lines of one answered call with recording on, as the window
// writes them: the line signals and the compelled MF register exchange of
// both spans, the caller id, the B signal, line ready, the recording's start
// and stop, line off and the port's count.
std::vector<std::string> callLines(int call)
{
    const int port = call % kFirstSpanPorts + 1 + call / kFirstSpanPorts % 6 * kPortsPerBoard;
    const int backward = port + kFirstSpanPorts;
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", 8 + call / 36'000 % 12, call / 600 % 60,
                  call / 10 % 60);
    const std::string calling = "11" + std::to_string(30'300'000 + call * 7 % 100'000);
    const std::string dialled = std::to_string(4000 + call % 1000);

    std::vector<std::string> texts;
    texts.push_back(r2SignalText(port, 1));
    texts.push_back(r2SignalText(backward, 13));
    for (int digit = 0; digit < 20; ++digit) {
        texts.push_back(mfDigitText(port, static_cast<std::int16_t>(1 + (call + digit) % 10)));
        texts.push_back(mfDigitText(backward, static_cast<std::int16_t>(digit < 15 ? 1 : 5)));
    }
    const std::u16string callingWide(calling.begin(), calling.end());
    texts.push_back(callerIdText(callingWide));
    texts.push_back(*loggerStatusText(1));
    texts.push_back(r2SignalText(backward, 5));
    texts.push_back(msg::lineReadyStatusText(true, calling, dialled));
    texts.push_back(msg::recordFileText(0));
    texts.push_back(msg::Recording);
    texts.push_back(msg::LineOff);
    texts.push_back(msg::stopRecordFileText(0));
    texts.push_back(msg::callCountText(call / 180 + 1));
    texts.push_back(msg::recordStopText(0));
    texts.push_back(msg::disableInputBufferText(0));
    texts.push_back(r2SignalText(port, 9));
    texts.push_back(r2SignalText(backward, 9));

    std::vector<std::string> lines;
    for (const std::string &text : texts)
        lines.push_back(logLine(time, port, PortLabel::Porta, text));
    return lines;
}

// A minute of the site's calls, cycled through.
std::vector<std::string> minuteOfLines(int callsPerMinute, std::size_t &linesPerCall)
{
    std::vector<std::string> lines;
    for (int call = 0; call < callsPerMinute; ++call) {
        std::vector<std::string> more = callLines(call);
        linesPerCall = more.size();
        lines.insert(lines.end(), more.begin(), more.end());
    }
    return lines;
}

struct Memory
{
    double anonymousMB = 0;
    double fileMB = 0;
    std::size_t mappings = 0;
};

Memory memoryNow()
{
    Memory memory;
    std::ifstream status("/proc/self/status");
    std::string field;
    double kB = 0;
    while (status >> field) {
        if (field == "RssAnon:" && status >> kB)
            memory.anonymousMB = kB / 1024;
        else if (field == "RssFile:" && status >> kB)
            memory.fileMB = kB / 1024;
    }
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        ++memory.mappings;
    return memory;
}

void printHeader()
{
    std::printf("  %-12s %12s %10s %10s %14s %9s\n", "", "lines", "RssAnon", "RssFile",
                "file on disk", "mappings");
}

void printRow(const char *when, const LogPane &pane)
{
    const Memory memory = memoryNow();
    std::printf("  %-12s %12zu %7.0f MB %7.0f MB %11.0f MB %9zu\n", when, pane.lineCount(),
                memory.anonymousMB, memory.fileMB,
                static_cast<double>(pane.lines().diskBytes()) / kMB, memory.mappings);
}

struct Fill
{
    double anonymousMBPerMillion = 0;
    double seconds = 0;
};

// Appends the lines in four stretches, printing the memory after each, then
// clears the pane and prints it again.
Fill fill(const std::vector<std::string> &minute, std::size_t count, const Options &options,
          std::size_t linesPerCall)
{
    LogPane pane;
    pane.resize(416, 203);
    pane.show();
    QTest::qWait(20);
    printHeader();
    printRow("empty", pane);
    Fill result;
    QElapsedTimer clock;
    clock.start();
    double anonymousAtFirst = 0;
    std::size_t linesAtFirst = 0;
    for (int quarter = 1; quarter <= 4; ++quarter) {
        const std::size_t end = count * static_cast<std::size_t>(quarter) / 4;
        for (std::size_t line = pane.lineCount(); line < end; ++line) {
            pane.appendLine(minute[line % minute.size()]);
            if (line % kLinesPerTurn == kLinesPerTurn - 1)
                QTest::qWait(20);
        }
        QTest::qWait(20);
        const double hours = static_cast<double>(pane.lineCount()) /
                             static_cast<double>(linesPerCall) / options.callsPerMinute / 60;
        const std::string when = std::to_string(std::lround(hours)) + " h";
        printRow(when.c_str(), pane);
        if (quarter == 1) {
            anonymousAtFirst = memoryNow().anonymousMB;
            linesAtFirst = pane.lineCount();
        }
    }
    result.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    result.anonymousMBPerMillion = (memoryNow().anonymousMB - anonymousAtFirst) /
                                   static_cast<double>(pane.lineCount() - linesAtFirst) * 1e6;
    if (pane.line(0) != minute[0] || pane.line(count - 1) != minute[(count - 1) % minute.size()]) {
        std::fprintf(stderr, "the pane lost lines\n");
        std::exit(1);
    }
    pane.clearLines();
    QTest::qWait(20);
    printRow("cleared", pane);
    return result;
}

Options parse(int argc, char **argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char *value = argv[i + 1];
        if (name == "--hours")
            options.hours = std::strtod(value, nullptr);
        else if (name == "--calls-per-minute")
            options.callsPerMinute = std::atoi(value);
        else if (name == "--cache")
            setenv("XDG_CACHE_HOME", value, 1);
    }
    return options;
}

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const Options options = parse(argc, argv);

    std::size_t linesPerCall = 0;
    const std::vector<std::string> minute = minuteOfLines(options.callsPerMinute, linesPerCall);
    double bytes = 0;
    for (const std::string &line : minute)
        bytes += static_cast<double>(line.size());
    const auto count =
        static_cast<std::size_t>(options.hours * 60 * options.callsPerMinute) * linesPerCall;
    const double week = static_cast<double>(count) * kHoursPerWeek / options.hours;
    std::printf("Status pane over %.0f hours at %d calls a minute: %zu lines per call of %.1f "
                "bytes on average, %zu lines (a week: %.0f million)\n\n",
                options.hours, options.callsPerMinute, linesPerCall,
                bytes / static_cast<double>(minute.size()), count, week / 1e6);

    const std::filesystem::path cache = platform::cacheFolder();
    std::printf("Lines in a file of %s:\n", cache.c_str());
    const Fill inFile = fill(minute, count, options, linesPerCall);

    setenv("XDG_CACHE_HOME", "/dev/null", 1);
    std::printf("\nLines in memory, as before:\n");
    const Fill inMemory = fill(minute, count, options, linesPerCall);

    std::printf("\nAppending (event loop turned every %zu lines): in the file %.1f s, "
                "in memory %.1f s\n",
                kLinesPerTurn, inFile.seconds, inMemory.seconds);
    std::printf("RssAnon growth per million lines after the first quarter: in the file %.2f MB, "
                "in memory %.2f MB;\n  over a week (%.0f million lines) it would grow by %.0f MB "
                "against %.0f MB\n",
                inFile.anonymousMBPerMillion, inMemory.anonymousMBPerMillion, week / 1e6,
                inFile.anonymousMBPerMillion * week / 1e6,
                inMemory.anonymousMBPerMillion * week / 1e6);
    return 0;
}
