// SPDX-License-Identifier: Apache-2.0
#include "logline.h"

#include <algorithm>
#include <cstdint>

// Builds the panes' log lines and decides which ports a channel filter shows. A filter text is
// first tested with isBlankFilter, then read by strictInteger, whose number filterShows compares
// with the line's port. The functions share no state.
std::string logLine(std::string_view timeText, std::int32_t port, PortLabel label,
                    std::string_view text)
{
    std::string line;
    line.reserve(timeText.size() + text.size() + 20);
    line += '<';
    line += timeText;
    line += '>';
    if (port > 0) {
        line += label == PortLabel::Porta ? "(Porta " : "(nPort ";
        line += std::to_string(port);
        line += ") ";
    }
    line += text;
    return line;
}

bool isBlankFilter(std::string_view filter)
{
    for (const char c : filter) {
        // Where char is signed, the bytes of accented letters are negative and would pass for
        // blanks without the cast.
        if (static_cast<unsigned char>(c) > 32)
            return false;
    }
    return true;
}

namespace {

int digitValue(char c, int base)
{
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    // Letters are refused here in base 10: 'a' is 10, which is not below 10 but is below 16.
    return value < base ? value : -1;
}

std::size_t hexPrefixLength(std::string_view digits)
{
    if (digits.starts_with('$') || digits.starts_with('x') || digits.starts_with('X'))
        return 1;
    if (digits.starts_with("0x") || digits.starts_with("0X"))
        return 2;
    return 0;
}

} // namespace

std::optional<std::int32_t> strictInteger(std::string_view text)
{
    // For a text of blanks only, the search returns npos; the minimum then removes the whole text,
    // and the empty check below refuses it.
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const std::size_t prefix = hexPrefixLength(text);
    const int base = prefix > 0 ? 16 : 10;
    text.remove_prefix(prefix);
    if (text.empty())
        return std::nullopt;

    // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not.
    const std::uint64_t limit =
        base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    std::uint64_t magnitude = 0;
    for (const char c : text) {
        const int digit = digitValue(c, base);
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * base + static_cast<std::uint64_t>(digit);
        // Testing after each digit keeps the magnitude within 32 bits, so the next multiplication
        // cannot overflow 64 however long the text is.
        if (magnitude > limit)
            return std::nullopt;
    }
    // Hexadecimal digits give the 32 bits of a signed value; the sign then
    // negates it, wrapping as 32-bit arithmetic does.
    const auto bits = static_cast<std::uint32_t>(magnitude);
    // "$FFFFFFFF" gives -1 and "-$FFFFFFFF" gives 1; the subtraction is unsigned because negating
    // the lowest signed value would overflow.
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
}

bool filterShows(std::int32_t filter, std::int32_t port)
{
    // Filter 5 shows ports 5 and 35. The 64-bit subtraction cannot overflow for very low port
    // values.
    return std::int64_t{port} == filter || std::int64_t{port} - 30 == filter;
}
