// SPDX-License-Identifier: Apache-2.0
#include "encoding/cp1252.h"

#include "encoding/utf8.h"

#include <array>
#include <cstdint>

namespace cp1252 {
namespace {

constexpr char kUnmapped = '?';

// Bytes 0x80 to 0x9F; 0 marks the five bytes the code page leaves undefined,
// which map to the C1 control of the same value, as Windows does.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Total over all byte values: 0x80 gives U+20AC, while the undefined 0x81 gives U+0081.
char16_t unicodeOf(unsigned char byte)
{
    if (byte < 0x80 || byte > 0x9F)
        return byte;
    const char16_t mapped = kHighControls[byte - 0x80];
    return mapped != 0 ? mapped : byte;
}

// Inverse of unicodeOf: U+2019 sits at index 18 and gives 0x92. U+0080 gives '?', since byte 0x80
// is taken by U+20AC.
char byteOf(char32_t codePoint)
{
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<char>(codePoint);
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        const char16_t mapped = kHighControls[i];
        // A zero entry matches only the control of its own position; U+0000 has already returned
        // above.
        if (mapped == codePoint || (mapped == 0 && codePoint == 0x80 + i))
            return static_cast<char>(0x80 + i);
    }
    return kUnmapped;
}

// Three bytes are enough, because unicodeOf yields only 16-bit values and no surrogates. U+20AC
// becomes E2 82 AC.
void appendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::string fromUtf16(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        const bool highSurrogate = unit >= 0xD800 && unit <= 0xDBFF;
        if (highSurrogate && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            ++i; // one character beyond the code page, one '?'
        // unit was read before the skip, so a pair and a lone surrogate both take this branch and
        // yield one '?' each.
        out += (unit >= 0xD800 && unit <= 0xDFFF) ? kUnmapped : byteOf(unit);
    }
    return out;
}

std::string fromUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    utf8::forEachCodePoint(text, [&](const utf8::CodePoint &point) {
        // Each malformed byte counts separately: a text ending in the cut-off sequence E2 80 gives
        // two '?'.
        out += point.valid ? byteOf(point.value) : kUnmapped;
    });
    return out;
}

std::u16string toUtf16(std::string_view bytes)
{
    std::u16string out;
    out.reserve(bytes.size());
    // The cast matters where char is signed: byte 0x80 would otherwise be negative.
    for (const char byte : bytes)
        out += unicodeOf(static_cast<unsigned char>(byte));
    return out;
}

std::string toUtf8(std::string_view bytes)
{
    std::string out;
    // Only a lower bound, since bytes from 0x80 up grow to two or three.
    out.reserve(bytes.size());
    for (const char byte : bytes)
        appendUtf8(out, unicodeOf(static_cast<unsigned char>(byte)));
    return out;
}

} // namespace cp1252
