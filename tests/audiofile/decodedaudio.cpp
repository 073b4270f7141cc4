// SPDX-License-Identifier: Apache-2.0
#include "decodedaudio.h"

#include "audiofile/formats.h"

#include <opus/opusfile.h>

#include <cmath>
#include <fcntl.h>
#include <memory>

namespace audiofile::test {

namespace {

// Decodes a recording to interleaved float samples that tests can measure. decodeAudio finds the
// format by the file's extension, then uses the format's own reader, or opusfile when the format
// has none. Failures are not thrown: they are left as text in problem, beside the samples decoded
// before them, so look at problem before relying on the samples.
DecodedAudio decodeOpus(const std::filesystem::path &path)
{
    DecodedAudio decoded;
    int error = 0;
    const std::unique_ptr<OggOpusFile, decltype(&op_free)> file(op_open_file(path.c_str(), &error),
                                                                op_free);
    if (!file) {
        decoded.problem = "opusfile refuses it (" + std::to_string(error) + ")";
        return decoded;
    }
    decoded.channels = op_channel_count(file.get(), -1);
    decoded.rate = 48000;
    // 5760 frames are 120 ms at 48 kHz, the longest an Opus packet lasts, here for two channels.
    std::vector<float> buffer(5760 * 2);
    for (;;) {
        const int frames =
            op_read_float(file.get(), buffer.data(), static_cast<int>(buffer.size()), nullptr);
        // A gap in the stream, after which decoding can go on. OP_HOLE is negative, so it must be
        // tested before the check that takes negatives as failures.
        if (frames == OP_HOLE)
            continue;
        if (frames < 0)
            decoded.problem = "opusfile stopped (" + std::to_string(frames) + ")";
        if (frames <= 0)
            break;
        // The count is per channel: 960 stereo frames are 1920 floats.
        decoded.samples.insert(decoded.samples.end(), buffer.begin(),
                               buffer.begin() + frames * decoded.channels);
    }
    return decoded;
}

DecodedAudio decodeByTable(const Format &format, const std::filesystem::path &path)
{
    DecodedAudio decoded;
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        decoded.problem = "cannot open it";
        return decoded;
    }
    const auto reader = format.read(descriptor, decoded.problem);
    if (!reader)
        return decoded;
    decoded.channels = reader->channels();
    // Set here rather than asked of the reader, so seconds() holds for recordings at 8 kHz.
    decoded.rate = 8000;
    std::vector<std::int16_t> buffer(4096);
    while (const std::size_t got = reader->read(buffer))
        for (std::size_t i = 0; i < got; ++i)
            decoded.samples.push_back(static_cast<float>(buffer[i]) / 32768.0f);
    decoded.problem = reader->problem();
    return decoded;
}

} // namespace

std::vector<float> DecodedAudio::channel(int which) const
{
    std::vector<float> one;
    // Starts at the channel and steps over whole frames: channel 1 of a stereo recording is
    // samples 1, 3, 5 and so on.
    for (std::size_t i = static_cast<std::size_t>(which); i < samples.size();
         i += static_cast<std::size_t>(channels))
        one.push_back(samples[i]);
    return one;
}

DecodedAudio decodeAudio(const std::filesystem::path &path)
{
    const Format *format = formatOfFile(path);
    if (!format) {
        DecodedAudio none;
        none.problem = "no format has its extension";
        return none;
    }
    if (!format->read)
        return decodeOpus(path);
    return decodeByTable(*format, path);
}

// Compares sums, not averages, so both should be equally long: a leak at a tenth of the amplitude
// has a hundredth of the energy and gives -20 dB. Two silences give 0 dB.
double relativeLevel(const std::vector<float> &leaked, const std::vector<float> &heard)
{
    double leakedEnergy = 0;
    double heardEnergy = 0;
    for (const float sample : leaked)
        leakedEnergy += static_cast<double>(sample) * sample;
    for (const float sample : heard)
        heardEnergy += static_cast<double>(sample) * sample;
    // A silence exactly silent is as far below as a double can tell.
    return 10 * std::log10((leakedEnergy + 1e-30) / (heardEnergy + 1e-30));
}

} // namespace audiofile::test
