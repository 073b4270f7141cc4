// SPDX-License-Identifier: Apache-2.0
#include "wording.h"

namespace jsonreader {

// Puts error messages together: fill() sets values into a phrase, and placed() puts the path in
// front.
std::string fill(std::string_view phrase, std::initializer_list<std::string_view> values)
{
    std::string text;
    const std::string_view *next = values.begin();
    for (std::size_t at = 0;;) {
        const std::size_t slot = phrase.find("{}", at);
        if (slot == std::string_view::npos || next == values.end()) {
            text.append(phrase.substr(at));
            return text;
        }
        text.append(phrase.substr(at, slot - at)).append(*next++);
        // The search goes on behind the mark in the phrase, so a {} inside an inserted value stays
        // as text.
        at = slot + 2;
    }
}

std::string placed(std::string_view path, std::string_view problem)
{
    std::string text(path);
    if (!text.empty())
        text.append(": ");
    return text.append(problem);
}

} // namespace jsonreader
