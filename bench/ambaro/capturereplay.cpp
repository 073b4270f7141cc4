// SPDX-License-Identifier: Apache-2.0
// Measures capture boards at full load: six boards replay an e1-tracer
// capture (e1_fullload_capture writes one: 30 channels busy) at speed 50,
// every first-span port armed, each answered call recorded to a WAV file
// from line ready to line off, as the program does. Reports how far behind
// its capture time each logger status arrives, and the process's CPU time
// over the wall time, per board.
//
// Usage: ambaro_capturereplay CAPTURE.e1cap [speed, default 50] [boards, default 6]
#include "ambaro/control.h"
#include "ambaro/dispids.h"

#include "processcpu.h"
#include "replayrun.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Turns each char into one UTF-16 unit, which keeps the text as it is for ASCII only.
std::u16string wide(const std::string &text)
{
    return std::u16string(text.begin(), text.end());
}

} // namespace

// The event callback only takes times and queues work; the recording calls are made here, on the
// main thread. Returns 2 when the arguments do not parse, 1 when the driver does not start,
// otherwise 0.
int main(int argc, char **argv)
{
    const auto run = bench::ReplayRun::parse(argc, argv);
    if (!run)
        return 2;
    bench::StatusClock statusClock(run->times, run->speed);

    // The process id keeps runs at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("ambaro-capturereplay-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    run->configure(folder);

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<int, int>> toDo; // port, status 22 or 23
    bool ended = false;
    int ends = 0;
    Clock::time_point started;

    auto control = ambaro::createControl();
    control->advise([&](int dispid, std::vector<ambaro::Variant> args) {
        const Clock::time_point now = Clock::now();
        std::lock_guard lock(mutex);
        // The tests run from left to right, so ends grows only for an alarm that matches both
        // values. With six boards, the sixth such alarm ends the run.
        if (dispid == ambaro::dispid::OnE1Alarm && std::get<std::int16_t>(args[2]) == 16 &&
            std::get<std::int16_t>(args[3]) == 1 && ++ends == run->boards) {
            ended = true;
            changed.notify_all();
        }
        if (dispid != ambaro::dispid::OnLoggerEvent)
            return;
        const int port = std::get<std::int16_t>(args[0]);
        const int status = std::get<std::int16_t>(args[1]);
        statusClock.arrived(port, status, std::chrono::duration<double>(now - started).count());
        if (status == 22 || status == 23) {
            toDo.emplace_back(port, status);
            changed.notify_all();
        }
    });
    const double cpuBefore = bench::processCpuSeconds();
    {
        // Set before the driver is enabled, as the callback measures each status from this moment,
        // and under the mutex because the callback reads it.
        std::lock_guard lock(mutex);
        started = Clock::now();
    }
    if (std::get<std::int16_t>(control->invoke(ambaro::dispid::EnableDriver, {})) != 0) {
        std::cerr << "the driver did not start\n";
        return 1;
    }
    for (int port = 1; port <= run->boards * 60; ++port) {
        // Ports are numbered 60 to a board and the first 30 are armed: port 30 gives 29 and is
        // armed, port 31 gives 30 and is skipped, port 61 gives 0 and begins the second board.
        if ((port - 1) % 60 < 30)
            control->invoke(ambaro::dispid::CreateLogger,
                            {static_cast<std::int16_t>(port), std::int16_t{1}});
    }
    std::uintmax_t recordings = 0;
    {
        std::unique_lock lock(mutex);
        while (!ended) {
            changed.wait(lock, [&] { return ended || !toDo.empty(); });
            // The whole queue is taken at once, so that the lock can be released during the calls
            // below while the callback queues more. The batch keeps the order of arrival, so a
            // port's start comes before its stop. When the end wakes the loop, what is queued by
            // then is still carried out.
            const auto work = std::exchange(toDo, {});
            lock.unlock();
            for (const auto &[port, status] : work) {
                const auto p = static_cast<std::int16_t>(port);
                if (status == 22) {
                    // The running number gives each call a file of its own, even when a port
                    // records several.
                    const auto path = folder / ("call" + std::to_string(++recordings) + ".wav");
                    control->invoke(ambaro::dispid::RecordFile,
                                    {p, wide(path.string()), std::u16string()});
                } else {
                    control->invoke(ambaro::dispid::StopRecordFile, {p});
                }
            }
            lock.lock();
        }
    }
    // Both figures are taken before the control is destroyed, so its teardown is not part of the
    // cost.
    const double wall = std::chrono::duration<double>(Clock::now() - started).count();
    const double cpu = bench::processCpuSeconds() - cpuBefore;
    control.reset();
    std::uintmax_t bytes = 0;
    // The folder is also the one given to configure, so only the .wav files are added up.
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        bytes += entry.path().extension() == ".wav" ? entry.file_size() : 0;
    std::filesystem::remove_all(folder);

    const double captureSeconds = run->times.seconds();
    // The wall time due is the capture's length over the speed: 600 s at speed 50 are due in 12 s.
    // For the cost, 6 s of CPU over 12 s of wall time are 50 % of a core, or about 8.3 % for each
    // of six boards.
    std::cout << "boards: " << run->boards << ", speed: " << run->speed
              << ", capture: " << captureSeconds << " s each\n"
              << "replayed in " << wall << " s wall (" << captureSeconds / run->speed << " s due), "
              << cpu << " s CPU\n"
              << "logger statuses: " << statusClock.count()
              << ", behind their capture time: " << statusClock.summary() << "\n"
              << "recordings: " << recordings << ", " << bytes / 1e6 << " MB\n"
              << "cost: " << 100.0 * cpu / wall << " % of one core, "
              << 100.0 * cpu / wall / run->boards << " % per board\n";
    return 0;
}
