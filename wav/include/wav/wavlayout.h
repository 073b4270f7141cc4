// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace wav {

// What a WAV file's header says of its sound: how it is coded, its
// channels, and where its samples lie.
struct WavLayout
{
    int format = 0; // wav::format
    int channels = 0;
    std::uint64_t dataOffset = 0;
    // The bytes of samples the header describes, no more than the file
    // holds after dataOffset: a file whose writer was killed holds more
    // than its header's last update, and plays what the header says.
    std::uint64_t dataBytes = 0;
};

// Header bytes that always hold a recording's fmt and data chunks' heads.
inline constexpr std::size_t kLongestHeader = 4096;

// The layout of a WAV file as the programs write them (16-bit PCM, A-law or
// µ-law; mono or stereo; 8 kHz), from its first bytes (up to kLongestHeader,
// fewer for a shorter file) and its size. Empty, and problem says why, for
// anything else.
std::optional<WavLayout> wavLayout(std::span<const unsigned char> head, std::uint64_t fileSize,
                                   std::string &problem);

// Bytes of samples coded in `format`, decoded onto the end of `samples`:
// whole samples only (a 16-bit sample's odd byte is left).
void decodeSamples(int format, std::span<const unsigned char> bytes,
                   std::vector<std::int16_t> &samples);

} // namespace wav
