// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace wav::test {

// A WAV file as a player reads it: its chunks as they stand on disk.
struct WavFile
{
    std::uintmax_t fileSize = 0;
    std::string riff, wave;
    std::uint32_t riffSize = 0;
    std::uint16_t formatTag = 0, channels = 0, bitsPerSample = 0, blockAlign = 0;
    std::uint32_t sampleRate = 0, byteRate = 0;
    std::uint32_t dataSize = 0;
    std::uint32_t dataOffset = 0;
    std::vector<std::int16_t> pcm; // the samples, for 16-bit PCM

    double seconds() const { return byteRate ? static_cast<double>(dataSize) / byteRate : 0; }
};

WavFile readWav(const std::filesystem::path &path);

// Root mean square of samples, relative to full scale.
double rms(const std::vector<std::int16_t> &samples, std::size_t from, std::size_t count);

} // namespace wav::test
