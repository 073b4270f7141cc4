// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/capture/readersettings.h"
#include "e1/types.h"

#include <array>
#include <cstdint>
#include <span>

namespace e1 {

// The e1-tracer capture file: chunks of a 23-byte little-endian header
// (magic, seconds, microseconds, signed length, USB endpoint) and a payload
// of a 4-byte header and whole frames.
namespace capture {
inline constexpr std::uint32_t kMagic = 0xE115600D;
// The magic as a chunk begins with it.
inline constexpr std::array<std::uint8_t, 4> kMagicBytes = {
    static_cast<std::uint8_t>(kMagic), static_cast<std::uint8_t>(kMagic >> 8),
    static_cast<std::uint8_t>(kMagic >> 16), static_cast<std::uint8_t>(kMagic >> 24)};
inline constexpr int kHeaderBytes = 23;
inline constexpr int kPayloadHeaderBytes = 4;
// The tracer sends up to 12 frames a chunk; a length far beyond that is
// damage, not data.
inline constexpr int kMaxFramesPerChunk = 64;
inline constexpr int kMaxPayloadBytes = kPayloadHeaderBytes + kMaxFramesPerChunk * kFrameBytes;
} // namespace capture

struct Chunk
{
    CaptureTime time = 0;
    std::uint8_t endpoint = 0;
    // Negative: the tracer lost data on USB.
    int length = 0;
    // Where the chunk starts in its file.
    std::uint64_t offset = 0;
    // Bits 4:0 of the payload header: a hint only.
    int firstFramePosition = 0;
    // Whole frames of 32 timeslots, valid until the next chunk is read.
    std::span<const std::uint8_t> frames;

    bool usbError() const { return length < 0; }
    int frameCount() const { return static_cast<int>(frames.size()) / kFrameBytes; }
};

} // namespace e1
