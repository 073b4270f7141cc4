// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <optional>
#include <utility>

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

// The two frequencies (Hz) of an MF signal 1–15 (ITU-T Q.441): forward
// signals from 1380 Hz up, backward ones from 1140 Hz down, in steps of
// 120 Hz; signal n is the n-th pair in the order 0+1, 0+2, 1+2, 0+3, …
constexpr std::pair<int, int> mfFrequencies(bool forward, int signal)
{
    constexpr std::array<std::pair<int, int>, 15> kPairs = {{{0, 1},
                                                             {0, 2},
                                                             {1, 2},
                                                             {0, 3},
                                                             {1, 3},
                                                             {2, 3},
                                                             {0, 4},
                                                             {1, 4},
                                                             {2, 4},
                                                             {3, 4},
                                                             {0, 5},
                                                             {1, 5},
                                                             {2, 5},
                                                             {3, 5},
                                                             {4, 5}}};
    const auto [first, second] = kPairs.at(static_cast<std::size_t>(signal - 1));
    const auto frequency = [forward](int index) {
        return forward ? 1380 + 120 * index : 1140 - 120 * index;
    };
    return {frequency(first), frequency(second)};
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
