// SPDX-License-Identifier: Apache-2.0
#include "e1/signalling/linecodes.h"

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

std::optional<LineCodeClash> lineCodeClash(const LineCodes &codes)
{
    for (const LineSignalName &signal : kLineSignalNames) {
        if (signal.code != &LineCodes::idle && codes.*signal.code == codes.idle)
            return LineCodeClash{signal.name, "idle", codes.idle};
    }
    for (const std::string_view other : {"seizureAcknowledged", "clearBack"}) {
        if (codes.*(*lineSignalNamed(other)) == codes.answer)
            return LineCodeClash{"answer", other, codes.answer};
    }
    return std::nullopt;
}

} // namespace e1
