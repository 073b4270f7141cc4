// SPDX-License-Identifier: Apache-2.0
#include "plaintext.h"

#include "encoding/utf8.h"

namespace archive {

namespace {

// Decodes the text one code point at a time; a point passes when it is valid UTF-8 and outside
// 0x00 to 0x1f and 0x7f to 0x9f.
bool plain(const utf8::CodePoint &point)
{
    return point.valid && point.value >= 0x20 && !(point.value >= 0x7f && point.value < 0xa0);
}

} // namespace

bool isPlainText(std::string_view text)
{
    bool all = true;
    utf8::forEachCodePoint(text, [&](const utf8::CodePoint &point) { all = all && plain(point); });
    return all;
}

std::string plainTextOf(std::string_view text, std::size_t most)
{
    std::string kept;
    std::size_t points = 0;
    while (!text.empty() && points < most) {
        const utf8::CodePoint point = utf8::decode(text);
        // The literal is U+FFFD in UTF-8: one bad byte becomes three, so `most` bounds code
        // points, not bytes.
        kept += plain(point) ? text.substr(0, point.length) : "\xef\xbf\xbd";
        text.remove_prefix(point.length);
        ++points;
    }
    return kept;
}

} // namespace archive
