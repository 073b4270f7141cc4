// SPDX-License-Identifier: Apache-2.0
#include "encoding/utf8.h"

namespace utf8 {

// The text must not be empty, as front() is read unchecked. Each failure returns the default
// CodePoint, whose length of 1 keeps forEachCodePoint advancing.
CodePoint decode(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text.front());
    const std::size_t length = lead < 0x80    ? 1
                               : lead >= 0xF0 ? 4
                               : lead >= 0xE0 ? 3
                               : lead >= 0xC0 ? 2
                                              : 0;
    if (length == 0 || length > text.size())
        return {};
    // The shift leaves the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. E2 82 AC runs through 0x2 and 0x82 to 0x20AC.
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[k]);
        if ((next & 0xC0) != 0x80)
            return {};
        value = (value << 6) | (next & 0x3F);
    }
    return {value, length, true};
}

std::u16string toUtf16(std::string_view text)
{
    std::u16string wide;
    wide.reserve(text.size());
    forEachCodePoint(text, [&](const CodePoint &point) {
        if (!point.valid) {
            wide.push_back(u'\uFFFD');
        } else if (point.value >= 0x10000) {
            // Splits the value into a surrogate pair: U+1F600 leaves 0xF600, which gives D83D and
            // DE00.
            const char32_t beyond = point.value - 0x10000;
            wide.push_back(static_cast<char16_t>(0xD800 + (beyond >> 10)));
            wide.push_back(static_cast<char16_t>(0xDC00 + (beyond & 0x3FF)));
        } else {
            wide.push_back(static_cast<char16_t>(point.value));
        }
    });
    return wide;
}

} // namespace utf8
