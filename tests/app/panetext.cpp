// SPDX-License-Identifier: Apache-2.0
#include "panetext.h"

#include "encoding/cp1252.h"
#include "panes/logpane.h"

std::vector<std::string> paneLines(const LogPane &pane)
{
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < pane.lineCount(); ++i)
        lines.emplace_back(pane.line(i));
    return lines;
}

std::string cp(std::string_view utf8)
{
    return cp1252::fromUtf8(utf8);
}

std::vector<std::string> withoutTime(const std::vector<std::string> &lines)
{
    std::vector<std::string> out;
    for (const std::string &line : lines) {
        const std::size_t end = line.find('>');
        out.push_back(line.starts_with('<') && end != std::string::npos ? line.substr(end + 1)
                                                                        : line);
    }
    return out;
}
