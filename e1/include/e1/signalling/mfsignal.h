// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>

namespace e1 {

// MF register signals 1–15 as characters: '1'–'9', '0' for 10, 'B'–'F' for 11–15.
constexpr char mfCharacter(int signal)
{
    if (signal >= 1 && signal <= 9)
        return static_cast<char>('0' + signal);
    if (signal == 10)
        return '0';
    if (signal >= 11 && signal <= 15)
        return static_cast<char>('B' + signal - 11);
    return '?';
}

constexpr std::optional<int> mfSignal(char character)
{
    if (character >= '1' && character <= '9')
        return character - '0';
    if (character == '0')
        return 10;
    if (character >= 'B' && character <= 'F')
        return character - 'B' + 11;
    return std::nullopt;
}

} // namespace e1
