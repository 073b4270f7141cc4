// SPDX-License-Identifier: Apache-2.0
// The round trip at length: a full simulated board records its trunk for a
// stretch of model time, then a capture board replays the recording, and
// every event the simulated board raised must come back, port by port and
// in order. Prints the counts and the first difference, if any.
//
// Usage: ambaro_roundtrip [model minutes, default 10] [calls per minute, default 60]
#include "ambaro/control.h"
#include "ambaro/dispids.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Only the trunk's call events: line signals, digits, caller ids, statuses.
struct PortEvents
{
    // Held while events are added. The final comparison reads the fields without it, which it may
    // do because both controls are destroyed by then.
    std::mutex mutex;
    std::condition_variable changed;
    // Each port's events as text, in order of arrival, so that two runs can be compared string by
    // string.
    std::map<int, std::vector<std::string>> ports;
    bool signalLost = false;
    std::size_t count = 0;

    void add(int dispid, const std::vector<ambaro::Variant> &args)
    {
        std::lock_guard lock(mutex);
        if (dispid == ambaro::dispid::OnE1Alarm) {
            // Follows the latest alarm: one with other values sets it back to false.
            signalLost = std::get<std::int16_t>(args[2]) == 16 && std::get<std::int16_t>(args[3]);
            changed.notify_all();
            return;
        }
        const bool call =
            dispid == ambaro::dispid::OnR2Received || dispid == ambaro::dispid::OnDigitDetected ||
            dispid == ambaro::dispid::OnCallerID || dispid == ambaro::dispid::OnLoggerEvent;
        if (!call)
            return;
        // The text is the event's id and then its arguments from the second on; the port is left
        // out, being the map's key. A status event with arguments 5 and 22 is stored under port 5
        // as the id, a space and 22. Arguments that are neither 16-bit integers nor strings add
        // nothing.
        std::string text = std::to_string(dispid);
        for (std::size_t i = 1; i < args.size(); ++i) {
            if (const auto *number = std::get_if<std::int16_t>(&args[i]))
                text += ' ' + std::to_string(*number);
            else if (const auto *wide = std::get_if<std::u16string>(&args[i]))
                text += ' ' + std::string(wide->begin(), wide->end());
        }
        ports[std::get<std::int16_t>(args[0])].push_back(text);
        ++count;
    }
};

void arm(ambaro::Dispatch &control)
{
    for (int port = 1; port <= 30; ++port)
        control.invoke(ambaro::dispid::CreateLogger,
                       {static_cast<std::int16_t>(port), std::int16_t{1}});
}

} // namespace

// Returns 0 when every simulated event came back and 1 when at least one port differs.
int main(int argc, char **argv)
{
    const double minutes = argc > 1 ? std::atof(argv[1]) : 10;
    const double callsPerMinute = argc > 2 ? std::atof(argv[2]) : 60;
    const auto folder =
        std::filesystem::temp_directory_path() / ("ambaro-roundtrip-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto capture = folder / "session.e1cap";
    const auto config = folder / "ambaro.json";
    constexpr double kSpeed = 200;

    // Declared outside the block, so that it outlives the control whose callback writes to it.
    PortEvents simulated;
    {
        std::ofstream(config) << R"({"speed": )" << kSpeed << R"(, "record": ")" << capture.string()
                              << R"(", "traffic": {"callsPerMinute": )" << callsPerMinute
                              << R"(, "alarmsPerHour": 0, "errorsPerHour": 0, "seed": 11}})";
        ::setenv("AMBARO_CONFIG", config.c_str(), 1);
        auto control = ambaro::createControl();
        control->advise(
            [&](int dispid, std::vector<ambaro::Variant> args) { simulated.add(dispid, args); });
        control->invoke(ambaro::dispid::EnableDriver, {});
        arm(*control);
        // Model time passes 200 times as fast as the clock, so the default 10 minutes take 600 /
        // 200 = 3 seconds.
        std::this_thread::sleep_for(std::chrono::duration<double>(minutes * 60 / kSpeed));
        // Collecting stops here, while the destruction below still brings the capture to its end.
        // The replay can therefore raise events that the simulated side does not have.
        control->advise({});
        const auto ending = std::chrono::steady_clock::now();
        control.reset(); // the capture's last calls, to their end
        std::cout
            << "simulated: " << simulated.count << " events; capture of "
            << std::filesystem::file_size(capture) / 1e6 << " MB; the control's destruction took "
            << std::chrono::duration<double>(std::chrono::steady_clock::now() - ending).count()
            << " s\n";
    }

    PortEvents replayed;
    {
        // Opening the same path again replaces the first configuration. AMBARO_CONFIG still names
        // it, so it need not be set again.
        std::ofstream(config) << R"({"speed": )" << kSpeed << R"(, "captures": [{"file": ")"
                              << capture.string() << R"("}]})";
        auto control = ambaro::createControl();
        control->advise(
            [&](int dispid, std::vector<ambaro::Variant> args) { replayed.add(dispid, args); });
        control->invoke(ambaro::dispid::EnableDriver, {});
        arm(*control);
        // Declared after the control and so released before the control is destroyed; a callback
        // still running then can get the mutex.
        std::unique_lock lock(replayed.mutex);
        // There is no time limit: the alarm at the end of the replay is what lets the program go
        // on.
        replayed.changed.wait(lock, [&] { return replayed.signalLost; });
    }
    std::filesystem::remove_all(folder);

    std::size_t compared = 0, calls = 0;
    int differences = 0;
    // Goes through the simulated events only. A port with 12 simulated and 14 replayed events
    // passes if the first 12 agree, which allows for the events raised after collecting stopped.
    for (const auto &[port, events] : simulated.ports) {
        // A port that never came back gets an empty list here, so its first event is reported with
        // (none).
        const auto &back = replayed.ports[port];
        for (std::size_t i = 0; i < events.size(); ++i) {
            // Calls are counted by their caller id event, and on a port that differs only up to
            // the difference.
            calls += events[i].starts_with(std::to_string(ambaro::dispid::OnCallerID)) ? 1 : 0;
            if (i >= back.size() || back[i] != events[i]) {
                std::cout << "port " << port << ", event " << i << ": simulated \"" << events[i]
                          << "\", replayed \"" << (i < back.size() ? back[i] : "(none)") << "\"\n";
                ++differences;
                // After one lost or added event all later ones would be shifted, so only the first
                // difference of a port is shown. If event 3 differs, events 0 to 2 count as
                // compared and the port as one difference.
                break;
            }
            ++compared;
        }
    }
    std::cout << "replayed: " << replayed.count << " events; " << calls << " calls, " << compared
              << " events compared on " << simulated.ports.size() << " ports, " << differences
              << " ports differ\n";
    return differences == 0 ? 0 : 1;
}
