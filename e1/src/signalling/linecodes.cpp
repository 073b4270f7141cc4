// SPDX-License-Identifier: Apache-2.0
#include "e1/signalling/linecodes.h"

#include <utility>

namespace e1 {

std::string lineSignalNames()
{
    std::string names;
    for (const LineSignalName &signal : kLineSignalNames)
        names.append(names.empty() ? "" : ", ").append(signal.name);
    return names;
}

std::optional<std::uint8_t LineCodes::*> lineSignalNamed(std::string_view name)
{
    for (const LineSignalName &signal : kLineSignalNames) {
        if (signal.name == name)
            return signal.code;
    }
    return std::nullopt;
}

std::optional<std::uint8_t> abcdFromText(std::string_view text)
{
    if (text.size() != 4)
        return std::nullopt;
    std::uint8_t abcd = 0;
    for (const char bit : text) {
        if (bit != '0' && bit != '1')
            return std::nullopt;
        abcd = static_cast<std::uint8_t>(abcd << 1 | (bit == '1' ? 1 : 0));
    }
    return abcd;
}

LineCodeProblem giveLineCode(LineCodes &codes, std::string_view signal, std::string_view code)
{
    const auto member = lineSignalNamed(signal);
    if (!member)
        return LineCodeProblem::UnknownSignal;
    const auto abcd = abcdFromText(code);
    if (!abcd)
        return LineCodeProblem::NotFourBits;
    codes.*(*member) = *abcd;
    return LineCodeProblem::None;
}

std::optional<LineCodeClash> lineCodeClash(const LineCodes &codes)
{
    for (const LineSignalName &signal : kLineSignalNames) {
        if (signal.code != &LineCodes::idle && codes.*signal.code == codes.idle)
            return LineCodeClash{signal.name, "idle", codes.idle};
    }
    // Signals the line state expects at the same time, told apart by code.
    constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kApart = {{
        {"answer", "seizureAcknowledged"},
        {"answer", "clearBack"},
        {"forcedRelease", "answer"},
        {"forcedRelease", "clearBack"},
    }};
    for (const auto &[signal, other] : kApart) {
        const std::uint8_t abcd = codes.*(*lineSignalNamed(signal));
        if (codes.*(*lineSignalNamed(other)) == abcd)
            return LineCodeClash{signal, other, abcd};
    }
    return std::nullopt;
}

} // namespace e1
