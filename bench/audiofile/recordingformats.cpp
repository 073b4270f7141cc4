// SPDX-License-Identifier: Apache-2.0
// Every recording format side by side, on the same calls: the bytes of a
// call-hour and the processor time a channel's recording takes, each of six
// trunks recording its calls at once on a thread of its own, as e1decode
// records them (20 ms of sound at a time, flushed every half second). The
// calls are stereo WAV recordings (e1decode --record --stereo of a
// capture); mono recordings are their two directions mixed. Then the
// crosstalk of a stereo Opus recording at its default bitrate: one side
// silenced, how much of the other is heard on it.

#include "audiofile/formats.h"
#include "decodedaudio.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <thread>
#include <time.h>
#include <vector>

namespace {

constexpr std::size_t kChunk = 160;
constexpr std::uint64_t kFlushLag = 4000;
constexpr int kChannelsPerTrunk = 30;

using Call = std::vector<std::int16_t>; // stereo, interleaved

std::vector<Call> readCalls(const std::filesystem::path &folder)
{
    std::vector<std::filesystem::path> paths;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".wav")
            paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    std::vector<Call> calls;
    for (const auto &path : paths) {
        std::string problem;
        const auto reader =
            audiofile::formatWithCode("wav")->read(::open(path.c_str(), O_RDONLY), problem);
        if (!reader || reader->channels() != 2) {
            std::fprintf(stderr, "recording_formats: %s is not a stereo recording%s%s\n",
                         path.c_str(), problem.empty() ? "" : ": ", problem.c_str());
            continue;
        }
        Call call;
        std::vector<std::int16_t> buffer(8192);
        while (const std::size_t got = reader->read(buffer))
            call.insert(call.end(), buffer.begin(), buffer.begin() + static_cast<long>(got));
        calls.push_back(std::move(call));
    }
    return calls;
}

Call mixed(const Call &stereo)
{
    Call mono;
    for (std::size_t i = 0; i + 1 < stereo.size(); i += 2)
        mono.push_back(
            static_cast<std::int16_t>(std::clamp(stereo[i] + stereo[i + 1], -32768, 32767)));
    return mono;
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct Layout
{
    const char *code;
    int bitrate;
    int channels;
};

struct Measured
{
    double cpuSeconds = 0;
    double audioSeconds = 0;
    std::uintmax_t bytes = 0;
};

// One trunk's calls recorded in the layout into the folder: what it took.
Measured recordTrunk(const std::vector<Call> &calls, const Layout &layout,
                     const std::filesystem::path &folder)
{
    std::filesystem::create_directories(folder);
    const audiofile::Format &format = *audiofile::formatWithCode(layout.code);
    Measured measured;
    int index = 0;
    for (const Call &stereo : calls) {
        const Call samples = layout.channels == 2 ? stereo : mixed(stereo);
        const auto path =
            folder / ("call" + std::to_string(++index) + std::string(format.extension));
        const double before = threadCpuSeconds();
        std::error_code error;
        auto writer =
            format.make(path, {.channels = layout.channels, .bitrate = layout.bitrate}, error);
        if (!writer) {
            std::fprintf(stderr, "recording_formats: cannot write %s: %s\n", path.c_str(),
                         error.message().c_str());
            std::exit(1);
        }
        const std::size_t step = kChunk * static_cast<std::size_t>(layout.channels);
        for (std::size_t at = 0; at < samples.size(); at += step) {
            writer->append(std::span(samples).subspan(at, std::min(step, samples.size() - at)));
            if (writer->samples() - writer->flushedSamples() >= kFlushLag)
                writer->flush();
        }
        writer->close();
        measured.cpuSeconds += threadCpuSeconds() - before;
        measured.audioSeconds += static_cast<double>(samples.size()) / layout.channels / 8000;
        measured.bytes += std::filesystem::file_size(path);
        std::filesystem::remove(path);
    }
    return measured;
}

// The energy of the silenced side relative to the other's, in dB, over the
// first calls: each once with its right side silenced, once its left.
double crosstalk(const std::vector<Call> &calls, const std::filesystem::path &folder)
{
    const audiofile::Format &opus = *audiofile::formatWithCode("opus");
    double leaked = 0;
    double heard = 0;
    constexpr std::size_t kCalls = 60;
    for (std::size_t i = 0; i < std::min(calls.size(), kCalls); ++i) {
        for (int silenced = 0; silenced < 2; ++silenced) {
            Call call = calls[i];
            for (std::size_t at = static_cast<std::size_t>(silenced); at < call.size(); at += 2)
                call[at] = 0;
            const auto path = folder / ("crosstalk" + std::to_string(i) + ".opus");
            std::error_code error;
            auto writer = opus.make(path, {.channels = 2}, error);
            if (!writer || !writer->append(call) || !writer->close())
                std::exit(1);
            const auto decoded = audiofile::test::decodeAudio(path);
            for (std::size_t at = 0; at + 1 < decoded.samples.size(); at += 2) {
                const double silent = decoded.samples[at + static_cast<std::size_t>(silenced)];
                const double spoken = decoded.samples[at + 1 - static_cast<std::size_t>(silenced)];
                leaked += silent * silent;
                heard += spoken * spoken;
            }
            std::filesystem::remove(path);
        }
    }
    return leaked == 0 ? -INFINITY : 10 * std::log10(leaked / heard);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: recording_formats STEREO_WAV_FOLDER [trunks=6] [scratch=/tmp]\n");
        return 2;
    }
    const std::vector<Call> calls = readCalls(argv[1]);
    const int trunks = argc > 2 ? std::atoi(argv[2]) : 6;
    const std::filesystem::path scratch =
        std::filesystem::path(argc > 3 ? argv[3] : "/tmp") / "recording-formats-bench";
    if (calls.empty()) {
        std::fprintf(stderr, "recording_formats: no stereo WAV recording in %s\n", argv[1]);
        return 1;
    }

    const Layout layouts[] = {{"wav", 0, 1},   {"flac", 0, 1},  {"opus", 8, 1}, {"opus", 12, 1},
                              {"opus", 16, 1}, {"opus", 24, 1}, {"wav", 0, 2},  {"flac", 0, 2},
                              {"opus", 24, 2}, {"opus", 32, 2}, {"opus", 48, 2}};
    std::printf("%zu calls a trunk, %d trunks recording at once\n\n", calls.size(), trunks);
    std::printf("| format | kb/s | channels | MB per call-hour | vs WAV | CPU per channel | "
                "cores for %d channels |\n|---|---|---|---|---|---|---|\n",
                trunks * kChannelsPerTrunk);
    double wavBytesPerHour[3] = {0, 0, 0};
    for (const Layout &layout : layouts) {
        std::vector<Measured> each(static_cast<std::size_t>(trunks));
        std::vector<std::thread> threads;
        for (int trunk = 0; trunk < trunks; ++trunk)
            threads.emplace_back([&, trunk] {
                each[static_cast<std::size_t>(trunk)] =
                    recordTrunk(calls, layout, scratch / ("trunk" + std::to_string(trunk + 1)));
            });
        for (std::thread &thread : threads)
            thread.join();
        Measured total;
        for (const Measured &trunk : each) {
            total.cpuSeconds += trunk.cpuSeconds;
            total.audioSeconds += trunk.audioSeconds;
            total.bytes += trunk.bytes;
        }
        const double bytesPerHour = static_cast<double>(total.bytes) / total.audioSeconds * 3600;
        if (std::string_view(layout.code) == "wav")
            wavBytesPerHour[layout.channels] = bytesPerHour;
        // A channel records one second of sound each second: its share of a
        // core is the processor time per second of sound.
        const double share = total.cpuSeconds / total.audioSeconds;
        std::printf("| %s | %s | %s | %.1f | %.1f:1 | %.3f %% | %.2f |\n", layout.code,
                    layout.bitrate ? std::to_string(layout.bitrate).c_str() : "-",
                    layout.channels == 2 ? "stereo" : "mono", bytesPerHour / 1e6,
                    wavBytesPerHour[layout.channels] / bytesPerHour, share * 100,
                    share * trunks * kChannelsPerTrunk);
    }
    std::filesystem::create_directories(scratch);
    const double level = crosstalk(calls, scratch);
    if (std::isinf(level))
        std::printf(
            "\nstereo Opus at 24 kb/s: a side silenced decodes to silence (no crosstalk)\n");
    else
        std::printf("\nstereo Opus at 24 kb/s: crosstalk %.1f dB\n", level);
    std::filesystem::remove_all(scratch);
    return 0;
}
