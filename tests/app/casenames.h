#pragma once

#include <string>
#include <string_view>

// Pieces of readable names for table test cases; GoogleTest accepts only
// letters, digits and underscores in them.

// "Minus30" for -30, "7" for 7.
inline std::string signedName(long long value)
{
    return value < 0 ? "Minus" + std::to_string(0ull - static_cast<unsigned long long>(value))
                     : std::to_string(value);
}

// The text with each sign spelled out: "Space7" for " 7", "Empty" for "". Put
// a word before it: CMake replaces a name of digits alone by the value.
inline std::string textName(std::string_view text)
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
