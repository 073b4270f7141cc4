// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callrecord/callrecord.h"
#include "callrecord/time.h"
#include "e1/signalling/r2variants.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace calls::detail {

// A trunk's channels are 1 to 30.
inline bool isChannel(int number)
{
    return number >= 1 && number <= 30;
}

// Throws std::invalid_argument for a record no store can keep: without a
// site, a channel outside 1–30, a seizure before 1970, an R2 variant of no
// known name (its signals could not be read).
inline void checkStorable(std::string_view site, const CallRecord &call)
{
    if (site.empty())
        throw std::invalid_argument("a call needs the name of its site");
    if (!isChannel(call.channel))
        throw std::invalid_argument("channel " + std::to_string(call.channel) +
                                    " is not one of 1 to 30");
    if (call.seizure < 0)
        throw std::invalid_argument("a seizure before 1970");
    if (!e1::variantNamed(call.variant))
        throw std::invalid_argument("R2 variant " + call.variant + " is not one of " +
                                    e1::variantNames());
}

} // namespace calls::detail
