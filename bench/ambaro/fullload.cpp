// SPDX-License-Identifier: Apache-2.0
// Measures what the board library costs the process at full load: six
// boards with every channel in conversation and recording, in real time,
// to files of the format named (WAV by default). Prints the CPU time of the
// process (the library's threads; the main thread sleeps) over the wall
// time, as a share of one core.
//
// Usage: ambaro_fullload [seconds to measure, default 10] [speed, default 1]
//                        [format: wav, flac or opus, default wav]
#include "ambaro/control.h"
#include "ambaro/dispids.h"
#include "audiofile/formats.h"
#include "processcpu.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Puts every first-span port into one long scripted call, records them all, and then weighs the
// CPU time over a fixed stretch. The callback notes which ports have become ready and how many
// recordings have started; the main thread waits on those notes and makes the RecordFile calls
// itself. Measuring begins only when the number of started recordings has reached the number of
// ports, so the setup is not counted. The configuration, the arming and the expected total must
// cover the same ports, which is why all three come from firstSpanPorts.
constexpr int kBoards = 6;
constexpr int kChannels = 30;

// Boards are 60 ports apart and 30 of each are used: 1 to 30, 61 to 90 and so on up to 301 to 330,
// 180 in all.
std::vector<int> firstSpanPorts()
{
    std::vector<int> ports;
    for (int board = 0; board < kBoards; ++board) {
        for (int channel = 1; channel <= kChannels; ++channel)
            ports.push_back(board * 60 + channel);
    }
    return ports;
}

// Every channel gets one long call that is answered within seconds.
std::string configuration(double speed)
{
    // The number of boards is written out here and has to agree with kBoards, or the script would
    // name ports of boards that are not configured.
    std::string json =
        R"({"boards": 6, "speed": )" + std::to_string(speed) +
        R"(, "traffic": {"callsPerMinute": 0, "alarmsPerHour": 0, "errorsPerHour": 0},
                          "script": [)";
    // JSON allows no comma after the last entry, so one is put before each entry except the first.
    bool first = true;
    for (const int port : firstSpanPorts()) {
        json += first ? "" : ",";
        first = false;
        // Odd ports get incoming calls and even ports outgoing ones. The hold time is more than 11
        // days at speed 1, so that no call ends during a usual measurement.
        json += R"({"call": {"port": )" + std::to_string(port) + R"(, "direction": ")" +
                (port % 2 ? "in" : "out") + R"(", "ringSeconds": 1, "holdSeconds": 1000000}})";
    }
    return json + "]}";
}

// Throws std::bad_variant_access when the result is not a 16-bit integer, so even a call whose
// value is dropped has its result type checked.
std::int16_t code(const ambaro::Variant &result)
{
    return std::get<std::int16_t>(result);
}

std::u16string wide(const std::string &text)
{
    return std::u16string(text.begin(), text.end());
}

} // namespace

int main(int argc, char **argv)
{
    // atof gives 0 for text that is not a number, which the check below answers with the usage
    // line.
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    const double speed = argc > 2 ? std::atof(argv[2]) : 1.0;
    // The recordings' format, by the extension of their names.
    const audiofile::Format *format = audiofile::formatWithCode(argc > 3 ? argv[3] : "wav");
    if (seconds <= 0 || speed <= 0 || !format) {
        std::cerr << "usage: ambaro_fullload [seconds > 0] [speed > 0] ["
                  << audiofile::formatCodes() << "]\n";
        return 2;
    }
    // Appended to the file names as it is and later compared with path::extension(), so it has to
    // include the dot.
    const std::string extension(format->extension);
    const auto folder =
        std::filesystem::temp_directory_path() / ("ambaro-fullload-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto config = folder / "ambaro.json";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the control is created.
    std::ofstream(config) << configuration(speed);
    ::setenv("AMBARO_CONFIG", config.c_str(), 1);

    // Guards ready and recording. The event counter is atomic instead, because it is changed and
    // read without this lock.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> ready;
    int recording = 0;
    std::atomic<long> events = 0;

    auto control = ambaro::createControl();
    control->advise([&](int dispid, std::vector<ambaro::Variant> args) {
        ++events;
        // Read before the kind of event is known, so every event delivered here must have a 16-bit
        // integer as its first argument.
        const int port = std::get<std::int16_t>(args[0]);
        std::lock_guard lock(mutex);
        if (dispid == ambaro::dispid::OnLoggerEvent && std::get<std::int16_t>(args[1]) == 22)
            ready.push_back(port);
        if (dispid == ambaro::dispid::OnRecordStart)
            ++recording;
        changed.notify_all();
    });
    if (code(control->invoke(ambaro::dispid::EnableDriver, {})) != 0) {
        std::cerr << "the driver did not start\n";
        return 1;
    }
    for (const int port : firstSpanPorts()) {
        const std::int16_t p = static_cast<std::int16_t>(port);
        code(control->invoke(ambaro::dispid::CreateLogger, {p, std::int16_t{1}}));
        code(control->invoke(ambaro::dispid::SetRecordFormat, {p, std::int16_t{2}}));
    }

    // As the program does: record each call once its line is ready.
    const auto total = static_cast<int>(firstSpanPorts().size());
    {
        std::unique_lock lock(mutex);
        while (recording < total) {
            // The 30 seconds start again with each wait, so the run is given up only after that
            // long with no port becoming ready, not after 30 seconds in total.
            if (!changed.wait_for(lock, std::chrono::seconds(30),
                                  [&] { return !ready.empty() || recording >= total; })) {
                std::cerr << "calls did not get ready: " << recording << " recording\n";
                return 1;
            }
            const std::vector<int> ports = std::exchange(ready, {});
            // The callback takes this mutex too, so holding it during RecordFile could block the
            // very events this loop waits for.
            lock.unlock();
            for (const int port : ports) {
                const std::string path =
                    (folder / ("port" + std::to_string(port) + extension)).string();
                control->invoke(ambaro::dispid::RecordFile,
                                {static_cast<std::int16_t>(port), wide(path), std::u16string()});
            }
            lock.lock();
        }
    }

    // The starting values are taken once all recordings run, and the closing ones right after the
    // sleep, so the sums of file sizes below stay out of the measured time.
    const long eventsBefore = events;
    const double cpuBefore = bench::processCpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double cpu = bench::processCpuSeconds() - cpuBefore;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();

    // Read while the calls are still being recorded: it counts what the files hold by now, from
    // their start and not just from the measured stretch.
    std::uintmax_t bytes = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        bytes += entry.path().extension() == extension ? entry.file_size() : 0;
    control.reset();
    std::filesystem::remove_all(folder);

    std::cout << "boards: " << kBoards << ", channels in conversation and recording: " << total
              << ", speed: " << speed << "\n"
              << "measured: " << wall << " s wall, " << cpu << " s CPU\n"
              << "events during the measure: " << (events - eventsBefore) << "\n"
              << "recorded: " << bytes / 1e6 << " MB in all (" << format->code << ")\n"
              << "cost: " << 100.0 * cpu / wall << " % of one core\n";
    return 0;
}
