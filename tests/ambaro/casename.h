#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A test case name made of any text: letters and digits stay, a byte
// beyond ASCII becomes its hex code (xE7), and every run of anything else
// one underscore. GoogleTest takes only letters, digits and underscores.
inline std::string caseName(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string name;
    bool gap = false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool alnum = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= 'a' && byte <= 'z');
        if (!alnum && byte < 0x80) {
            gap = !name.empty();
            continue;
        }
        if (gap)
            name += '_';
        gap = false;
        if (alnum) {
            name += c;
        } else {
            name += 'x';
            name += kHex[byte >> 4];
            name += kHex[byte & 0xF];
        }
    }
    return name.empty() ? "empty" : name;
}

// A number in a case name: 3, or Minus1.
inline std::string caseNumber(long long value)
{
    return value < 0 ? "Minus" + std::to_string(-value) : std::to_string(value);
}

// A text as a parameter's printed value, which ctest shows in the test's
// name: on one line, in ASCII, and without the list separator ';'.
inline std::string printable(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    bool space = false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == ' ' || byte == '\n' || byte == '\t' || byte == '\r') {
            space = !out.empty();
            continue;
        }
        if (space)
            out += ' ';
        space = false;
        if (byte >= 0x80 || byte < 0x20 || byte == ';') {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}
