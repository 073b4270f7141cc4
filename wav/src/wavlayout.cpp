// SPDX-License-Identifier: Apache-2.0
#include "wav/wavlayout.h"

#include "wav/g711.h"
#include "wav/wavwriter.h"

#include <algorithm>
#include <string_view>

namespace wav {

namespace {
// Reads a WAV file's header into a layout and turns sample bytes into 16-bit linear samples.
// wavLayout walks the chunks after the RIFF head, checks the format chunk against the codings it
// accepts and stops at the data chunk. The format it reports is what decodeSamples takes to choose
// between joining byte pairs and expanding G.711 codes. No state is kept between calls.
constexpr std::uint16_t kTagPcm = 1;
constexpr std::uint16_t kTagALaw = 6;
constexpr std::uint16_t kTagMuLaw = 7;

// Builds the value from its highest byte down: 40 1F 00 00 at width 4 gives 0x1F40, or 8000. The
// caller must have checked that the bytes are there.
std::uint32_t littleEndian(std::span<const unsigned char> bytes, std::size_t at, int width)
{
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

bool is(std::span<const unsigned char> bytes, std::size_t at, std::string_view fourCc)
{
    return std::equal(fourCc.begin(), fourCc.end(),
                      bytes.begin() + static_cast<std::ptrdiff_t>(at));
}
} // namespace

std::optional<WavLayout> wavLayout(std::span<const unsigned char> head, std::uint64_t fileSize,
                                   std::string &problem)
{
    if (head.size() < 12 || !is(head, 0, "RIFF") || !is(head, 8, "WAVE")) {
        problem = "not a WAV file";
        return std::nullopt;
    }
    WavLayout layout;
    bool described = false;
    for (std::size_t at = 12; at + 8 <= head.size();) {
        const std::uint32_t size = littleEndian(head, at + 4, 4);
        if (is(head, at, "fmt ")) {
            // The fields read below end at at + 23, so 16 bytes of the chunk must lie within head.
            if (size < 16 || at + 8 + 16 > head.size())
                break;
            const auto tag = littleEndian(head, at + 8, 2);
            const auto channels = littleEndian(head, at + 10, 2);
            const auto rate = littleEndian(head, at + 12, 4);
            const auto bits = littleEndian(head, at + 22, 2);
            layout.channels = static_cast<int>(channels);
            if (tag == kTagPcm && bits == 16)
                layout.format = format::Pcm16;
            else if (tag == kTagALaw && bits == 8)
                layout.format = format::ALaw;
            else if (tag == kTagMuLaw && bits == 8)
                layout.format = format::MuLaw;
            if (layout.format == 0 || rate != static_cast<std::uint32_t>(kSampleRate) ||
                channels < 1 || channels > 2) {
                problem = "a WAV file of another coding than a recording's (16-bit PCM, A-law "
                          "or µ-law, mono or stereo at 8 kHz)";
                return std::nullopt;
            }
            described = true;
        } else if (is(head, at, "data")) {
            if (!described)
                break;
            layout.dataOffset = at + 8;
            // A size beyond the end of the file is cut: 1000 bytes claimed at offset 44 of a
            // 500-byte file give 456. The comparison keeps the unsigned subtraction from wrapping.
            layout.dataBytes = std::min<std::uint64_t>(
                size, fileSize > layout.dataOffset ? fileSize - layout.dataOffset : 0);
            return layout;
        }
        // An odd-sized chunk is followed by a pad byte its size leaves out. With an 18-byte format
        // chunk and a 4-byte fact chunk the walk goes 12, 38, 50, and the samples start at 58.
        at += 8 + std::uint64_t{size} + (size & 1);
    }
    problem = "a WAV file without its format and data chunks";
    return std::nullopt;
}

void decodeSamples(int format, std::span<const unsigned char> bytes,
                   std::vector<std::int16_t> &samples)
{
    if (format == format::Pcm16) {
        // Low byte first, so FF FF becomes -1. Testing i + 1 leaves an odd last byte alone and
        // copes with empty input.
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            samples.push_back(static_cast<std::int16_t>(bytes[i] | bytes[i + 1] << 8));
        return;
    }
    for (const unsigned char code : bytes)
        samples.push_back(format == format::ALaw ? linearFromALaw(code) : linearFromMuLaw(code));
}

} // namespace wav
