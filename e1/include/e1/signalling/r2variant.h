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
    NextCallingDigit,         // send the next digit of the calling number
    NextDigit,                // the next digit of the number being sent: the calling number
                              // once its category went, until it ends; else the dialled one
    DialledNumberAgain,       // send the dialled number again from its first digit
    LastButOneAgain,          // send the digit before the last again, then the last
    LastButTwoAgain,          // send the third digit from the end again, then the rest
    LastButThreeAgain,        // send the fourth digit from the end again, then the rest
    AddressComplete,          // change to group B: the category again, then the B signal
    AddressCompleteAccepted,  // the call is accepted and charged: no group B follows
    Congestion,               // the call fails here: there is no B signal
    CategoryThenCallingDigit, // the category the first time, then each calling-number digit
    Category,                 // send the category; the calling number follows on request
    CategoryThenGroupC,       // send the category and change to group C
};

// What a backward group C signal asks of the forward register. Group C
// follows a request for the category in the variants that have it.
enum class GroupC : std::uint8_t {
    Unused,
    NextCallingDigit,
    NextDialledDigit, // and back to group A
    AddressComplete,  // change to group II and B: the category again, then the B signal
    Congestion,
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
    EndOfNumber, // ends the dialled or the calling number, whichever is being sent
    // Ends the calling number; sent in place of its first digit, withholds it.
    EndOrRestrictedCallingNumber,
};

// The category of the call, a forward group II signal.
enum class GroupII : std::uint8_t {
    Unused,
    Subscriber, // an ordinary subscriber's call
    PrioritySubscriber,
    MaintenanceEquipment,
    Operator,
    DataTransmission,
    InternationalSubscriber,
    InternationalPriority,
    CollectCall,
    PayPhone,
};

// The times of a variant's registers and line circuits, in milliseconds.
struct R2Timers
{
    // Without a forward signal for this long, the backward register takes
    // the dialled number as complete and pulses its next request.
    int registerCycle = 2000;
    // A clear-back or a forced release from the answer shorter than this,
    // followed by an answer again, is a metering pulse; 0 where the variant
    // does not meter calls.
    int meteringPulse = 0;
    // The steps of a double answer, which refuses a collect call.
    int doubleAnswer = 400;
};

// What a signal (1–15) of a group means; Unused outside the group. Outside
// the class, as clang 14 cannot use a member template defined after its
// callers in a constant expression.
template <typename Meaning>
constexpr Meaning meaningIn(const std::array<Meaning, 16> &group, int signal)
{
    return signal >= 1 && signal <= 15 ? group[signal] : Meaning::Unused;
}

// The meanings of an R2 variant's signals: its line codes, what each MF
// signal of groups A, B, C, I and II means, when the register asks for the
// calling number and its timers. The decoder reads signals by their meaning;
// the capture writer and the simulated boards send the signal that has a
// meaning.
struct R2Variant
{
    std::string_view name;
    // Where it is spoken, for help texts: "Brazil".
    std::string_view description;
    LineCodes lineCodes;
    // Each group's meanings, indexed by the signal, 1–15.
    std::array<GroupA, 16> groupA{};
    std::array<GroupB, 16> groupB{};
    std::array<GroupC, 16> groupC{};
    std::array<GroupI, 16> groupI{};
    std::array<GroupII, 16> groupII{};
    // The register asks for the category and the calling number after the
    // first dialled digit, else after the last.
    bool callingNumberAfterFirstDigit = true;
    R2Timers timers;

    // What a signal means in its group; Unused for a signal outside 1–15.
    constexpr GroupA meaningA(int signal) const { return meaningIn(groupA, signal); }
    constexpr GroupB meaningB(int signal) const { return meaningIn(groupB, signal); }
    constexpr GroupC meaningC(int signal) const { return meaningIn(groupC, signal); }
    constexpr GroupI meaningI(int signal) const { return meaningIn(groupI, signal); }
    constexpr GroupII meaningII(int signal) const { return meaningIn(groupII, signal); }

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
    // The first of the meanings that the variant carries, by its signal.
    template <typename Meaning, typename... Others>
    constexpr std::optional<int> signalForAny(Meaning meaning, Others... others) const
    {
        if (const auto signal = signalFor(meaning))
            return signal;
        if constexpr (sizeof...(others) > 0)
            return signalForAny(others...);
        else
            return std::nullopt;
    }

    // The forward signal that ends the calling number, the one that
    // withholds it, and the one that ends the dialled number (none where
    // the backward register ends dialling by time-out).
    constexpr std::optional<int> endOfCallingNumber() const
    {
        return signalForAny(GroupI::EndOfCallingNumber, GroupI::EndOfNumber,
                            GroupI::EndOrRestrictedCallingNumber);
    }
    constexpr std::optional<int> callingNumberRestricted() const
    {
        return signalForAny(GroupI::CallingNumberRestricted, GroupI::EndOrRestrictedCallingNumber);
    }
    constexpr std::optional<int> endOfDialledNumber() const
    {
        return signalFor(GroupI::EndOfNumber);
    }

private:
    constexpr const std::array<GroupA, 16> &groupOf(GroupA) const { return groupA; }
    constexpr const std::array<GroupB, 16> &groupOf(GroupB) const { return groupB; }
    constexpr const std::array<GroupC, 16> &groupOf(GroupC) const { return groupC; }
    constexpr const std::array<GroupI, 16> &groupOf(GroupI) const { return groupI; }
    constexpr const std::array<GroupII, 16> &groupOf(GroupII) const { return groupII; }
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
            !carriedOnce(variant, variant.meaningC(signal), signal) ||
            !carriedOnce(variant, variant.meaningII(signal), signal) ||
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

} // namespace e1
