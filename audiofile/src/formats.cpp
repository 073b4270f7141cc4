// SPDX-License-Identifier: Apache-2.0
#include "audiofile/formats.h"

#include "flacformat.h"
#include "opusformat.h"
#include "wavformat.h"

#include <algorithm>
#include <array>

namespace audiofile {

namespace {
// A new format is one more row, after the default.
constexpr std::array kFormats{
    Format{"wav", ".wav", "audio/wav", {}, makeWavWriter, readWav},
    Format{"flac", ".flac", "audio/flac", {}, makeFlacWriter, readFlac},
    Format{"opus", ".opus", "audio/ogg", kOpusBitrates, makeOpusWriter},
};

// `field` picks the column to compare, so one search serves codes and extensions. The pointer it
// returns is into kFormats and stays valid for the whole run; null means no row matches.
const Format *find(std::string_view Format::*field, std::string_view value)
{
    const auto found = std::ranges::find(kFormats, value, field);
    return found == kFormats.end() ? nullptr : &*found;
}

std::string rangeText(const BitrateRange &range)
{
    return std::to_string(range.lowest) + " to " + std::to_string(range.highest) + " kb/s";
}

// "opus: 6 to 64 kb/s mono (16 by default), 24 to 128 kb/s stereo (24 by
// default)", for each format that has bitrates.
std::string bitrateChoices()
{
    std::string text;
    for (const Format &format : kFormats) {
        if (!format.bitrates.chosen())
            continue;
        const Bitrates &rates = format.bitrates;
        // The separator goes before each entry but the first, so none is left hanging at the end.
        text += (text.empty() ? "" : "; ") + std::string(format.code) + ": " +
                rangeText(rates.mono) + " mono (" + std::to_string(rates.mono.byDefault) +
                " by default), " + rangeText(rates.stereo) + " stereo (" +
                std::to_string(rates.stereo.byDefault) + " by default)";
    }
    return text;
}
} // namespace

std::span<const Format> formats()
{
    return kFormats;
}

const Format &defaultFormat()
{
    // Relies on the order of the rows: the first one, WAV, is the default.
    return kFormats.front();
}

const Format *formatWithCode(std::string_view code)
{
    return find(&Format::code, code);
}

const Format *formatWithExtension(std::string_view extension)
{
    return find(&Format::extension, extension);
}

const Format *formatOfFile(const std::filesystem::path &name)
{
    // The extension keeps its dot, as in the table, and must match exactly: "call.wav" is found,
    // "call.WAV" and a name without an extension give null.
    return formatWithExtension(name.extension().native());
}

std::string formatCodes()
{
    std::string codes;
    for (const Format &format : kFormats)
        codes += (codes.empty() ? "" : ", ") + std::string(format.code);
    return codes;
}

std::string bitrateProblem(const Format &format, int channels, int bitrate)
{
    // 0 asks for the format's default, so it suits even formats without bitrates.
    if (bitrate == 0)
        return {};
    if (!format.bitrates.chosen())
        return std::string(format.code) + " has no bitrate to choose; " + bitrateChoices();
    const BitrateRange &range = format.bitrates.of(channels);
    // Both ends are allowed. For Opus in mono, 64 passes, while 80 gives "opus mono takes 6 to 64
    // kb/s, not 80", followed by all the choices.
    if (bitrate >= range.lowest && bitrate <= range.highest)
        return {};
    return std::string(format.code) + (channels == 2 ? " stereo" : " mono") + " takes " +
           rangeText(range) + ", not " + std::to_string(bitrate) + "; " + bitrateChoices();
}

} // namespace audiofile
