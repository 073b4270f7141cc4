// SPDX-License-Identifier: Apache-2.0
#include "audiofile/formats.h"

#include "wavformat.h"

#include <algorithm>
#include <array>

namespace audiofile {

namespace {
// A new format is one more row, after the default.
constexpr std::array kFormats{
    Format{"wav", ".wav", "audio/wav", makeWavWriter},
};

const Format *find(std::string_view Format::*field, std::string_view value)
{
    const auto found = std::ranges::find(kFormats, value, field);
    return found == kFormats.end() ? nullptr : &*found;
}
} // namespace

std::span<const Format> formats()
{
    return kFormats;
}

const Format &defaultFormat()
{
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
    return formatWithExtension(name.extension().native());
}

} // namespace audiofile
