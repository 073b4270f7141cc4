// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace audiofile::test {

// A recording as its format's own decoder hears it: WAV and FLAC through
// the table's readers (libFLAC's decoder), Ogg Opus through opusfile, at
// the 48 kHz Opus decodes to. Samples are interleaved, at full scale ±1.
struct DecodedAudio
{
    int channels = 0;
    int rate = 0;
    std::vector<float> samples;
    // Why the decoder stopped before the end, or refused the file.
    std::string problem;

    double seconds() const
    {
        return channels && rate ? static_cast<double>(samples.size()) / channels / rate : 0;
    }
    // One channel's samples.
    std::vector<float> channel(int which) const;
};

DecodedAudio decodeAudio(const std::filesystem::path &path);

// The energy of `leaked` relative to that of `heard`, in dB.
double relativeLevel(const std::vector<float> &leaked, const std::vector<float> &heard);

} // namespace audiofile::test
