// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The one UTF-8 decoder of the program and the board library. Every
// conversion from UTF-8 walks the text with forEachCodePoint, so that they
// all agree on what a malformed sequence is.
namespace utf8 {

// The first code point of a non-empty text and how many bytes it takes. A
// byte that starts no complete sequence is malformed: valid is false and it
// takes that one byte, so decoding goes on with the next.
struct CodePoint
{
    char32_t value = 0;
    std::size_t length = 1;
    bool valid = false;
};

CodePoint decode(std::string_view text);

// Calls visit(const CodePoint &) for each code point of the text, in order.
template <typename Visit> void forEachCodePoint(std::string_view text, Visit &&visit)
{
    while (!text.empty()) {
        const CodePoint point = decode(text);
        visit(point);
        text.remove_prefix(point.length);
    }
}

// UTF-16 of a UTF-8 text; a malformed byte becomes U+FFFD.
std::u16string toUtf16(std::string_view text);

} // namespace utf8
