// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <span>
#include <system_error>

namespace audiofile {

// A recording being written, whatever its format: 16-bit samples at 8 kHz
// (wav::kSampleRate) go in, mono or stereo (interleaved, left first). What
// a process killed at any moment leaves plays up to the last flush(); each
// format makes its file so (WAV: its header brought up to date).
class Writer
{
public:
    virtual ~Writer() = default;

    // Each returns false when the file could not be written; error() says
    // why.
    virtual bool append(std::span<const std::int16_t> samples) = 0;
    virtual bool flush() = 0;
    // Flushes and ends the file; the writer then writes no more. The
    // destructor closes a file left open.
    virtual bool close() = 0;

    // Samples written, per channel, and those the last flush made playable.
    virtual std::uint64_t samples() const = 0;
    virtual std::uint64_t flushedSamples() const = 0;
    // Why the last write that failed did.
    virtual std::error_code error() const = 0;
};

} // namespace audiofile
