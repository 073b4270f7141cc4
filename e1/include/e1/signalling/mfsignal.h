#pragma once

#include <optional>

namespace e1 {

// What the MF register signals mean in the compelled exchange of Brazilian
// R2 (forward groups I and II, backward groups A and B).
namespace mf {
// Backward, group A.
inline constexpr int NextDigit = 1;                // send the next dialled digit
inline constexpr int StartAgain = 2;               // send the dialled number from the start
inline constexpr int ChangeToGroupB = 3;           // address complete, change to group B
inline constexpr int Congestion = 4;
inline constexpr int CategoryThenCallingDigit = 5; // the category, then each calling digit
inline constexpr int DigitBeforeLastAgain = 9;     // send the digit before the last again
// Forward, group I.
inline constexpr int CallingNumberRestricted = 12; // I-12
inline constexpr int EndOfCallingNumber = 15;      // I-15
// Forward, group II.
inline constexpr int OrdinarySubscriber = 1; // II-1, the usual category
} // namespace mf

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
