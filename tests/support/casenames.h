// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <string_view>

// Names for the cases of table tests, given as the last argument of
// INSTANTIATE_TEST_SUITE_P, and the pieces they are made of. GoogleTest takes
// only letters, digits and underscores in a case name.

// A number as a piece of a name: "7" for 7, "Minus30" for -30.
inline std::string numberName(long long value)
{
    return value < 0 ? "Minus" + std::to_string(0ull - static_cast<unsigned long long>(value))
                     : std::to_string(value);
}

// The words of a text, for a text whose signs the case is not about (a
// phrase, JSON): letters and digits stay, a byte beyond ASCII becomes its hex
// code (xE7), and every run of anything else one underscore between words.
// "empty" for "".
inline std::string wordsName(std::string_view text)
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

// A text with every sign spelled out, for a text whose signs are what the
// case is about: "Space7" for " 7", "Minus1" for "-1", "Char35" for "#",
// "Empty" for "".
inline std::string spelledName(std::string_view text)
{
    if (text.empty())
        return "Empty";
    std::string name;
    for (const char c : text) {
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            name += c;
        else if (c == ' ')
            name += "Space";
        else if (c == '\t')
            name += "Tab";
        else if (c == '-')
            name += "Minus";
        else if (c == '+')
            name += "Plus";
        else if (c == '$')
            name += "Dollar";
        else if (c == '.')
            name += "Dot";
        else
            name += "Char" + std::to_string(static_cast<unsigned char>(c));
    }
    return name;
}

// Each case named by its parameter's `name` member; a name that is not one
// already ("incoming answered caller clears") is made one by wordsName.
inline constexpr auto byName = [](const auto &info) { return wordsName(info.param.name); };

// Each case named by caseName(parameter), a function declared beside the
// parameter's type (found there by argument-dependent lookup), so that the
// type's PrintTo can print the same name.
inline constexpr auto byCaseName = [](const auto &info) { return caseName(info.param); };

// Each case of a suite over numbers named by its number after a word:
// byNumber("Seed") names 7 "Seed7".
inline auto byNumber(const char *word)
{
    return [word](const auto &info) { return word + numberName(info.param); };
}

// A text as a parameter's printed value, which the test binary lists beside
// the case and ctest's discovery reads line by line into a CMake list: on one
// line, in ASCII, and without the list separator ';'.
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
