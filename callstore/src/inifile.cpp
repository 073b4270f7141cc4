// SPDX-License-Identifier: Apache-2.0
#include "inifile.h"

namespace calls::detail {

namespace {
std::string_view trimmed(std::string_view text)
{
    // The \r is trimmed as well, so a text with CRLF line ends reads the same. For " a b ", first
    // is 1 and last is 3, which leaves the three characters "a b".
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// QSettings quotes a value with special characters and escapes backslashes
// and quotes.
std::string unescaped(std::string_view value)
{
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // Drops the enclosing quotes. An escaped quote does not get here, since the branch below
        // takes it together with its backslash.
        if (c == '"')
            continue;
        // A backslash that ends the value has nothing to escape and is kept.
        if (c == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            text += next == 'n' ? '\n' : next == 't' ? '\t' : next;
            continue;
        }
        text += c;
    }
    return text;
}
} // namespace

std::optional<std::string> iniValue(std::string_view text, std::string_view section,
                                    std::string_view key)
{
    std::optional<std::string> value;
    bool inSection = false;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // Steps past the line and its newline. A last line without a newline empties the text,
        // which ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // A header that ends in ] has at least two characters, so size() - 2 can't wrap
            // around. One without its ] also ends the section before it.
            inSection = line.back() == ']' && trimmed(line.substr(1, line.size() - 2)) == section;
            continue;
        }
        const auto equals = line.find('=');
        // Splits at the first =, so a value may hold more of them. Trimming comes before
        // unescaping and so keeps spaces inside the quotes. "key=" gives an empty string, while an
        // absent key gives no value.
        if (inSection && equals != std::string_view::npos && trimmed(line.substr(0, equals)) == key)
            value = unescaped(trimmed(line.substr(equals + 1)));
    }
    return value;
}

} // namespace calls::detail
