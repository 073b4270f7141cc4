// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <system_error>
#include <vector>

namespace wav {

// How a WAV file codes its samples, all at 8 kHz.
namespace format {
inline constexpr int ALaw = 1;
inline constexpr int Pcm16 = 2;
inline constexpr int MuLaw = 3;
} // namespace format

// The sampling rate of E1 voice channels, and so of every recording.
inline constexpr int kSampleRate = 8000;

// Writes a WAV file as it is recorded, mono or stereo. The header always
// describes the samples written up to the last update, so a file cut short
// by a crash still plays up to that point. Samples wait in memory until
// the next update, or until they make 64 KiB.
class WavWriter
{
public:
    // nullptr when the file cannot be created with its header (nothing is
    // then left at the name); error says why. The file never has its name
    // without its header. The file is new:
    // a name that anything already has (a file, a folder, a symbolic link,
    // even one that leads nowhere) is refused with EEXIST, and nothing is
    // written through a link. Stereo files take their samples interleaved,
    // left first.
    static std::unique_ptr<WavWriter> create(const std::filesystem::path &path, int format,
                                             int channels, std::error_code &error);
    static std::unique_ptr<WavWriter> create(const std::filesystem::path &path, int format,
                                             int channels = 1);
    ~WavWriter();

    WavWriter(const WavWriter &) = delete;
    WavWriter &operator=(const WavWriter &) = delete;

    // Each returns false when the file could not be written; after a
    // write that failed the file is written no more, and keeps the header
    // of its last update.
    bool append(std::span<const std::int16_t> samples);
    bool updateHeader();
    bool close();

    // Samples written, per channel, and those the header describes.
    std::uint64_t samples() const { return samples_; }
    std::uint64_t headerSamples() const { return headerSamples_; }
    // Why the last write that failed did.
    std::error_code error() const { return error_; }

private:
    WavWriter(int descriptor, int format, int channels);

    std::uint32_t headerSize() const;
    std::uint32_t dataBytes() const;
    bool write(std::span<const unsigned char> bytes);
    bool writePending();
    bool writeHeader();
    // Notes the error number as the reason; false.
    bool failed(int error);

    int descriptor_;
    int format_;
    int channels_;
    // The samples' bytes not written yet.
    std::vector<unsigned char> pending_;
    bool broken_ = false;
    std::uint64_t samples_ = 0;
    std::uint64_t headerSamples_ = 0;
    std::error_code error_;
};

} // namespace wav
