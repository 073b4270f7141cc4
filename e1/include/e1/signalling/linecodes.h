// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace e1 {

// The R2 line signals as ABCD nibbles, with Brazil's values. Seizure
// acknowledged, clear-back and blocked share a code, as do seizure and forced
// release: the call's state tells them apart. Variants that differ have a
// table of their own, and a trunk may give a signal a code of its own.
struct LineCodes
{
    std::uint8_t idle = 0b1001; // also clear-forward and release guard
    std::uint8_t seizure = 0b0001;
    std::uint8_t seizureAcknowledged = 0b1101;
    std::uint8_t answer = 0b0101;
    std::uint8_t clearBack = 0b1101;
    std::uint8_t forcedRelease = 0b0001;
    std::uint8_t blocked = 0b1101;

    // Whether the code is one of the table's signals: any other is a code
    // the trunk was not described with, never read as one of them.
    constexpr bool valid(std::uint8_t abcd) const;
};

// The line signals by the names a trunk's settings give them codes with.
struct LineSignalName
{
    std::string_view name;
    std::uint8_t LineCodes::*code;
};
inline constexpr std::array<LineSignalName, 7> kLineSignalNames = {{
    {"idle", &LineCodes::idle},
    {"seizure", &LineCodes::seizure},
    {"seizureAcknowledged", &LineCodes::seizureAcknowledged},
    {"answer", &LineCodes::answer},
    {"clearBack", &LineCodes::clearBack},
    {"forcedRelease", &LineCodes::forcedRelease},
    {"blocked", &LineCodes::blocked},
}};

constexpr bool LineCodes::valid(std::uint8_t abcd) const
{
    for (const LineSignalName &signal : kLineSignalNames) {
        if (this->*signal.code == abcd)
            return true;
    }
    return false;
}

// "idle, seizure, …": the names, for messages.
std::string lineSignalNames();
// The signal of that name, or none.
std::optional<std::uint8_t LineCodes::*> lineSignalNamed(std::string_view name);
// The ABCD nibble of four binary digits ("0101"), or none.
std::optional<std::uint8_t> abcdFromText(std::string_view text);
// Gives the signal of that name the code written as four bits, as a trunk's
// settings do; the codes stay as they were when the name or code is wrong.
enum class LineCodeProblem { None, UnknownSignal, NotFourBits };
LineCodeProblem giveLineCode(LineCodes &codes, std::string_view signal, std::string_view code);
// Two signals whose codes must differ and do not: the line state tells idle
// from every other signal, an answer from an acknowledgement or a
// clear-back, and a forced release from an answer or a clear-back, by their
// codes alone.
struct LineCodeClash
{
    std::string_view signal;
    std::string_view sameAs;
    std::uint8_t abcd = 0;
};
std::optional<LineCodeClash> lineCodeClash(const LineCodes &codes);

// The same codes with other bits in place of C and D (0 1 in the table).
constexpr LineCodes withFixedBits(LineCodes codes, std::uint8_t cd)
{
    constexpr std::uint8_t kCd = 0b0011;
    for (const LineSignalName &signal : kLineSignalNames)
        codes.*signal.code = static_cast<std::uint8_t>((codes.*signal.code & ~kCd) | cd);
    return codes;
}

// ABCD as written in the tables: "1001".
inline std::string abcdText(std::uint8_t abcd)
{
    std::string bits;
    for (int bit = 3; bit >= 0; --bit)
        bits += (abcd >> bit) & 1 ? '1' : '0';
    return bits;
}

} // namespace e1
