// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/signalling/r2variant.h"

#include <span>
#include <string>
#include <string_view>

namespace e1 {

namespace variants {
// The ITU's MFC-R2 as national networks start from it: I-15 ends either
// number, A-6 accepts the call without group B, A-2, A-7 and A-8 repeat
// digits, and the calling number is asked for after the first dialled digit.
constexpr R2Variant itu(std::string_view name, std::string_view description)
{
    R2Variant variant;
    variant.name = name;
    variant.description = description;
    for (int digit = 1; digit <= 10; ++digit)
        variant.groupI[digit] = GroupI::Digit;
    variant.groupI[12] = GroupI::CallingNumberRestricted;
    variant.groupI[15] = GroupI::EndOfNumber;
    variant.groupA[1] = GroupA::NextDialledDigit;
    variant.groupA[2] = GroupA::LastButOneAgain;
    variant.groupA[3] = GroupA::AddressComplete;
    variant.groupA[4] = GroupA::Congestion;
    variant.groupA[5] = GroupA::CategoryThenCallingDigit;
    variant.groupA[6] = GroupA::AddressCompleteAccepted;
    variant.groupA[7] = GroupA::LastButTwoAgain;
    variant.groupA[8] = GroupA::LastButThreeAgain;
    // B-2 (special information tone) and B-8 (line out of order) have no
    // logger status to report them.
    variant.groupB[3] = GroupB::Busy;
    variant.groupB[4] = GroupB::Congestion;
    variant.groupB[5] = GroupB::Unallocated;
    variant.groupB[6] = GroupB::FreeCharged;
    variant.groupB[7] = GroupB::FreeNotCharged;
    variant.groupII[1] = GroupII::Subscriber;
    variant.groupII[2] = GroupII::PrioritySubscriber;
    variant.groupII[3] = GroupII::MaintenanceEquipment;
    variant.groupII[5] = GroupII::Operator;
    variant.groupII[6] = GroupII::DataTransmission;
    variant.groupII[7] = GroupII::InternationalSubscriber;
    variant.groupII[9] = GroupII::InternationalPriority;
    return variant;
}
} // namespace variants

inline constexpr R2Variant kItu = variants::itu("itu", "ITU-T Q.421 and Q.441");

// Brazil's MFC-R2: no end-of-dialling signal (the backward side ends
// dialling by time-out), A-2 and A-9 to repeat digits, I-12 for a withheld
// calling number, II-8 for a collect call, and the B signals of its national
// plan. LineCodes' own values are Brazil's, forced release included.
inline constexpr R2Variant kBrazil = [] {
    R2Variant variant = variants::itu("br", "Brazil");
    variant.groupI[15] = GroupI::EndOfCallingNumber;
    variant.groupA[2] = GroupA::DialledNumberAgain;
    variant.groupA[6] = GroupA::Unused;
    variant.groupA[7] = GroupA::Unused;
    variant.groupA[8] = GroupA::Unused;
    variant.groupA[9] = GroupA::LastButOneAgain;
    variant.groupB = {};
    variant.groupB[1] = GroupB::FreeCharged;
    variant.groupB[2] = GroupB::Busy;
    variant.groupB[3] = GroupB::NumberChanged;
    variant.groupB[4] = GroupB::Congestion;
    variant.groupB[5] = GroupB::FreeNotCharged;
    variant.groupB[6] = GroupB::FreeChargedHeld;
    variant.groupB[7] = GroupB::Unallocated;
    variant.groupII[8] = GroupII::CollectCall;
    return variant;
}();

// Argentina: I-12 ends the calling number and I-15 withholds it, no
// end-of-dialling signal, II-4 for a pay phone; calls are metered by short
// clear-backs or forced releases.
inline constexpr R2Variant kArgentina = [] {
    R2Variant variant = variants::itu("ar", "Argentina");
    variant.groupI[12] = GroupI::EndOfCallingNumber;
    variant.groupI[15] = GroupI::CallingNumberRestricted;
    variant.groupII[4] = GroupII::PayPhone;
    variant.timers.meteringPulse = 400;
    return variant;
}();

// Mexico: the dialled number first, ended by time-out; A-6 asks for the
// category and changes to group C, where the calling number is sent, ended
// (or withheld, sent alone) by I-15. B-2 is busy and unallocated alike.
inline constexpr R2Variant kMexico = [] {
    R2Variant variant = variants::itu("mx", "Mexico");
    variant.callingNumberAfterFirstDigit = false;
    variant.groupI[12] = GroupI::Unused;
    variant.groupI[15] = GroupI::EndOrRestrictedCallingNumber;
    variant.groupA[5] = GroupA::Unused;
    variant.groupA[6] = GroupA::CategoryThenGroupC;
    variant.groupC[1] = GroupC::NextCallingDigit;
    variant.groupC[3] = GroupC::AddressComplete;
    variant.groupC[4] = GroupC::Congestion;
    variant.groupC[5] = GroupC::NextDialledDigit;
    variant.groupB = {};
    variant.groupB[1] = GroupB::FreeCharged;
    variant.groupB[2] = GroupB::Busy;
    variant.groupB[4] = GroupB::Congestion;
    variant.groupB[5] = GroupB::FreeNotCharged;
    return variant;
}();

// China: C and D are 1 1; A-1 asks for the next digit of either number and
// A-6 for the category, after which the calling number follows; no
// end-of-dialling signal.
inline constexpr R2Variant kChina = [] {
    R2Variant variant = variants::itu("cn", "China");
    variant.lineCodes = withFixedBits(variant.lineCodes, 0b0011);
    variant.groupI[15] = GroupI::EndOfCallingNumber;
    variant.groupA[1] = GroupA::NextDigit;
    variant.groupA[5] = GroupA::Unused;
    variant.groupA[6] = GroupA::Category;
    variant.groupB = {};
    variant.groupB[1] = GroupB::FreeCharged;
    variant.groupB[2] = GroupB::Busy;
    variant.groupB[4] = GroupB::Congestion;
    variant.groupB[5] = GroupB::Unallocated;
    variant.groupB[7] = GroupB::FreeNotCharged;
    return variant;
}();

// Colombia: B-1 and B-5 accept the call with and without charge, B-2 is
// busy (the special information tone too) and B-6 unallocated.
inline constexpr R2Variant kColombia = [] {
    R2Variant variant = variants::itu("co", "Colombia");
    variant.groupB = {};
    variant.groupB[1] = GroupB::FreeCharged;
    variant.groupB[2] = GroupB::Busy;
    variant.groupB[4] = GroupB::Congestion;
    variant.groupB[5] = GroupB::FreeNotCharged;
    variant.groupB[6] = GroupB::Unallocated;
    return variant;
}();

// Venezuela: A-5 asks for the category and A-9 for each calling-number
// digit; no end-of-dialling signal.
inline constexpr R2Variant kVenezuela = [] {
    R2Variant variant = variants::itu("ve", "Venezuela");
    variant.groupI[15] = GroupI::EndOfCallingNumber;
    variant.groupA[5] = GroupA::Category;
    variant.groupA[9] = GroupA::NextCallingDigit;
    return variant;
}();

// Ecuador, the Philippines and the Czech Republic speak the ITU's.
inline constexpr R2Variant kEcuador = variants::itu("ec", "Ecuador");
inline constexpr R2Variant kPhilippines = variants::itu("ph", "the Philippines");
inline constexpr R2Variant kCzechRepublic = variants::itu("cz", "Czech Republic");

// Every known variant, the default first.
inline constexpr const R2Variant *kVariants[] = {
    &kBrazil,   &kItu,       &kArgentina, &kMexico,      &kChina,
    &kColombia, &kVenezuela, &kEcuador,   &kPhilippines, &kCzechRepublic,
};

// The variant of that name ("mx"), or none.
const R2Variant *variantNamed(std::string_view name);
// What a B signal means in the variant of that name, as a call keeps its
// variant: Unused for a signal without a meaning there, or for a name of
// no variant.
GroupB meaningB(std::string_view variant, int signal);
// The known names for a message: "br, itu, ar, …".
std::string variantNames();
// The known names with where each is spoken, for a help text:
// "br (Brazil, the default), itu (ITU-T Q.421 and Q.441), …".
std::string variantList();

} // namespace e1
