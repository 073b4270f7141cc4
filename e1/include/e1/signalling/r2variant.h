// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/signalling/linecodes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace e1 {

// What a backward group A signal asks of the forward register.
enum class GroupA : std::uint8_t {
    Unused,
    NextDialledDigit,         // send the next digit of the dialled number
    DialledNumberAgain,       // send the dialled number again from its first digit
    LastButOneAgain,          // send the digit before the last again, then the last
    AddressComplete,          // change to group B: the category again, then the B signal
    Congestion,               // the call fails here: there is no B signal
    CategoryThenCallingDigit, // the category the first time, then each calling-number digit
};

// What a group B signal tells of the called line. Each is valued as the
// logger status that reports it to the window, whatever the variant's signal.
enum class GroupB : std::uint8_t {
    Unused = 0,
    FreeCharged = 1,
    Busy = 2,
    NumberChanged = 3,
    Congestion = 4,
    FreeNotCharged = 5,
    FreeChargedHeld = 6, // held under the called party's control
    Unallocated = 7,
};

// What a forward group I signal means besides the digits 1–10.
enum class GroupI : std::uint8_t {
    Unused,
    Digit,
    CallingNumberRestricted, // in place of the calling number
    EndOfCallingNumber,
};

// The meanings of an R2 variant's signals: its line codes, what each MF
// signal of groups A, B and I means, the category of an ordinary call and
// when the register asks for the calling number. The decoder reads signals
// by their meaning; the capture writer and the simulated boards send the
// signal that has a meaning.
struct R2Variant
{
    std::string_view name;
    LineCodes lineCodes;
    // Each group's meanings, indexed by the signal, 1–15.
    std::array<GroupA, 16> groupA{};
    std::array<GroupB, 16> groupB{};
    std::array<GroupI, 16> groupI{};
    // Group II: the category of an ordinary subscriber's call.
    int ordinarySubscriber = 1;
    // The register asks for the category and the calling number after the
    // first dialled digit, else after the last.
    bool callingNumberAfterFirstDigit = true;

    // What a signal means in its group; Unused for a signal outside 1–15.
    constexpr GroupA meaningA(int signal) const
    {
        return inRange(signal) ? groupA[signal] : GroupA::Unused;
    }
    constexpr GroupB meaningB(int signal) const
    {
        return inRange(signal) ? groupB[signal] : GroupB::Unused;
    }
    constexpr GroupI meaningI(int signal) const
    {
        return inRange(signal) ? groupI[signal] : GroupI::Unused;
    }

    // The signal that carries a meaning, or none in this variant.
    template <typename Meaning> constexpr std::optional<int> signalFor(Meaning meaning) const
    {
        const auto &group = groupOf(meaning);
        for (int signal = 1; signal <= 15; ++signal) {
            if (group[signal] == meaning)
                return signal;
        }
        return std::nullopt;
    }

private:
    static constexpr bool inRange(int signal) { return signal >= 1 && signal <= 15; }
    constexpr const std::array<GroupA, 16> &groupOf(GroupA) const { return groupA; }
    constexpr const std::array<GroupB, 16> &groupOf(GroupB) const { return groupB; }
    constexpr const std::array<GroupI, 16> &groupOf(GroupI) const { return groupI; }
};

// A meaning carried by two signals of one group could not be sent: the
// writer and the simulated boards look signals up by their meaning.
template <typename Meaning>
constexpr bool carriedOnce(const R2Variant &variant, Meaning meaning, int signal)
{
    return meaning == Meaning::Unused || variant.signalFor(meaning) == signal;
}
constexpr bool eachMeaningOnce(const R2Variant &variant)
{
    for (int signal = 1; signal <= 15; ++signal) {
        const GroupI forward = variant.meaningI(signal);
        if (!carriedOnce(variant, variant.meaningA(signal), signal) ||
            !carriedOnce(variant, variant.meaningB(signal), signal) ||
            (forward != GroupI::Digit && !carriedOnce(variant, forward, signal)))
            return false;
    }
    return true;
}

// Whether a B signal's meaning is a free called line, which rings.
constexpr bool isFree(GroupB meaning)
{
    return meaning == GroupB::FreeCharged || meaning == GroupB::FreeNotCharged ||
           meaning == GroupB::FreeChargedHeld;
}

// Brazil's MFC-R2: no end-of-dialling signal (the backward side ends
// dialling by time-out), A-2 and A-9 to repeat digits, I-12 for a withheld
// calling number.
inline constexpr R2Variant kBrazil = [] {
    // LineCodes' own values are Brazil's.
    R2Variant variant{.name = "br", .lineCodes = {}};
    for (int digit = 1; digit <= 10; ++digit)
        variant.groupI[digit] = GroupI::Digit;
    variant.groupI[12] = GroupI::CallingNumberRestricted;
    variant.groupI[15] = GroupI::EndOfCallingNumber;
    variant.groupA[1] = GroupA::NextDialledDigit;
    variant.groupA[2] = GroupA::DialledNumberAgain;
    variant.groupA[3] = GroupA::AddressComplete;
    variant.groupA[4] = GroupA::Congestion;
    variant.groupA[5] = GroupA::CategoryThenCallingDigit;
    variant.groupA[9] = GroupA::LastButOneAgain;
    variant.groupB[1] = GroupB::FreeCharged;
    variant.groupB[2] = GroupB::Busy;
    variant.groupB[3] = GroupB::NumberChanged;
    variant.groupB[4] = GroupB::Congestion;
    variant.groupB[5] = GroupB::FreeNotCharged;
    variant.groupB[6] = GroupB::FreeChargedHeld;
    variant.groupB[7] = GroupB::Unallocated;
    return variant;
}();
static_assert(eachMeaningOnce(kBrazil));

} // namespace e1
