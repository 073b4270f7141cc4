// SPDX-License-Identifier: Apache-2.0
#include "jsonreader/numbertext.h"

#include <charconv>

namespace jsonreader {

std::string numberText(double value)
{
    constexpr int kSignificantDigits = 6;
    // Room for the longest: "-1.23457e+308".
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::general,
                                       kSignificantDigits);
    return std::string(text, written.ptr);
}

} // namespace jsonreader
