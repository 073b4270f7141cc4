// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace audiofile {

// A recording read back, whatever its format: its 16-bit samples at 8 kHz
// (wav::kSampleRate), interleaved, left first, as a player would hear them.
// A file cut short (its writer was killed) reads up to where it plays.
class Reader
{
public:
    virtual ~Reader() = default;

    virtual int channels() const = 0;
    // Fills `samples` with the next ones, whole frames of every channel:
    // how many it gave, 0 at the end or when the file cannot be read on
    // (problem() is then not empty).
    virtual std::size_t read(std::span<std::int16_t> samples) = 0;
    // Why reading stopped before the end; empty when it did not.
    virtual const std::string &problem() const = 0;
};

} // namespace audiofile
