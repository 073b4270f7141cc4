// SPDX-License-Identifier: Apache-2.0
#include "wavreader.h"

#include <cmath>
#include <fstream>
#include <iterator>

namespace wav::test {

namespace {
// Loads a whole WAV file and takes its header fields and samples apart for the tests to compare.
// readWav() walks the chunks and fetches each number through le(), which builds it from the
// highest byte down and skips bytes past the end: the bytes 44 AC give 0xAC44, or 44100. rms()
// measures a stretch of such samples.
std::uint32_t le(const std::vector<unsigned char> &bytes, std::size_t at, int width)
{
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        if (at + i < bytes.size())
            value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    }
    return value;
}
} // namespace

WavFile readWav(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
    WavFile wav;
    wav.fileSize = bytes.size();
    // A file that cannot be opened reads as empty, so it ends here too, with just fileSize set.
    if (bytes.size() < 12)
        return wav;
    wav.riff.assign(bytes.begin(), bytes.begin() + 4);
    wav.riffSize = le(bytes, 4, 4);
    wav.wave.assign(bytes.begin() + 8, bytes.begin() + 12);
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id(bytes.begin() + static_cast<long>(at),
                             bytes.begin() + static_cast<long>(at) + 4);
        const std::uint32_t size = le(bytes, at + 4, 4);
        if (id == "fmt ") {
            wav.formatTag = static_cast<std::uint16_t>(le(bytes, at + 8, 2));
            wav.channels = static_cast<std::uint16_t>(le(bytes, at + 10, 2));
            wav.sampleRate = le(bytes, at + 12, 4);
            wav.byteRate = le(bytes, at + 16, 4);
            wav.blockAlign = static_cast<std::uint16_t>(le(bytes, at + 20, 2));
            wav.bitsPerSample = static_cast<std::uint16_t>(le(bytes, at + 22, 2));
        } else if (id == "data") {
            wav.dataSize = size;
            wav.dataOffset = static_cast<std::uint32_t>(at + 8);
            // The format is known here only if the fmt chunk came first; otherwise pcm stays
            // empty.
            if (wav.formatTag == 1 && wav.bitsPerSample == 16) {
                // Both bytes of a sample must be declared and present, so a cut file gives its
                // whole samples while dataSize keeps the declared length.
                for (std::size_t i = 0; i + 1 < size && at + 9 + i < bytes.size(); i += 2)
                    wav.pcm.push_back(static_cast<std::int16_t>(le(bytes, at + 8 + i, 2)));
            }
            break;
        }
        at += 8 + size + (size & 1);
    }
    return wav;
}

double rms(const std::vector<std::int16_t> &samples, std::size_t from, std::size_t count)
{
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = from; i < from + count && i < samples.size(); ++i, ++n)
        sum += static_cast<double>(samples[i]) * samples[i];
    // n counts the samples really summed, so a stretch past the end is averaged over what exists;
    // samples all 16384 give 0.5.
    return n ? std::sqrt(sum / static_cast<double>(n)) / 32768.0 : 0;
}

} // namespace wav::test
