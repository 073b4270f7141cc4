// SPDX-License-Identifier: Apache-2.0
#include "optiontable/optiontable.h"

namespace optiontable {

namespace {

constexpr std::size_t kNameIndent = 2;

// Where text may break: at a space outside parentheses and not before one.
std::vector<std::string> unbreakableParts(const std::string &text)
{
    // Starts with one empty part, so that back() is valid from the first character; an empty text
    // gives that one part.
    std::vector<std::string> parts(1);
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        // The space at a break is dropped, and wrapped() puts a space or a new line there. "ph
        // (the Philippines) or" gives "ph (the Philippines)" and "or".
        if (c == ' ' && depth == 0 && (i + 1 == text.size() || text[i + 1] != '('))
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// "--record DIR".
std::string label(const Listing &option)
{
    return option.argument.empty() ? option.name : option.name + " " + option.argument;
}

} // namespace

std::string wrapped(const std::string &text, std::size_t width)
{
    std::string lines;
    std::size_t column = 0;
    for (const std::string &part : unbreakableParts(text)) {
        // The 1 is the joining space: at width 10 and column 4, a part of 5 still fits and one of
        // 6 moves down. A part longer than the width stays whole on its own line.
        if (column > 0 && column + 1 + part.size() > width) {
            lines += '\n';
            column = 0;
        } else if (column > 0) {
            lines += ' ';
            ++column;
        }
        lines += part;
        column += part.size();
    }
    return lines;
}

std::string helpText(const std::vector<Listing> &options, std::size_t column)
{
    const std::string indent(column, ' ');
    std::string text;
    std::string names;
    for (const Listing &option : options) {
        names += (names.empty() ? "" : ", ") + label(option);
        // The name stays in names and is joined to the next option's.
        if (option.help.empty())
            continue;
        std::string line = std::string(kNameIndent, ' ') + names;
        // With column 20, "  --record DIR" is 14 long and gets 6 spaces; a line of 20 or more puts
        // its help on the next line.
        line += line.size() < column ? std::string(column - line.size(), ' ') : "\n" + indent;
        for (const char c : option.help)
            line += c == '\n' ? "\n" + indent : std::string(1, c);
        text += line + '\n';
        names.clear();
    }
    return text;
}

} // namespace optiontable
