// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string_view>

namespace archive {

// What a call's number may hold: the digits, and the signs B to F that
// e1decode writes for the R2 signals 11 to 15 a register may carry in a
// number (e1/signalling/mfsignal.h). A number part searched for is of the
// same signs.
inline constexpr std::string_view kNumberSigns = "0123456789BCDEF";

inline bool isNumberText(std::string_view text)
{
    return text.find_first_not_of(kNumberSigns) == std::string_view::npos;
}

} // namespace archive
