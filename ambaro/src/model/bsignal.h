// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/signalling/r2variants.h"

#include <algorithm>
#include <array>

namespace ambaro {

// The meaning a network gives a call's result where its variant lacks the
// result's own: a changed number is no longer allocated, an unallocated
// number is busy (Mexico's B-2 says both), and a free line held under the
// called party's control is a free line charged. Unused where no meaning is
// nearer.
constexpr e1::GroupB nearerResult(e1::GroupB result)
{
    switch (result) {
    case e1::GroupB::NumberChanged:
        return e1::GroupB::Unallocated;
    case e1::GroupB::Unallocated:
        return e1::GroupB::Busy;
    case e1::GroupB::FreeChargedHeld:
        return e1::GroupB::FreeCharged;
    default:
        return e1::GroupB::Unused;
    }
}

// The B signal that tells a call's result in the variant: the variant's
// signal for the result's meaning, else for the nearest meaning it has; 0
// for none.
constexpr int bSignalFor(const e1::R2Variant &variant, e1::GroupB result)
{
    for (e1::GroupB meaning = result; meaning != e1::GroupB::Unused;
         meaning = nearerResult(meaning)) {
        if (const auto signal = variant.signalFor(meaning))
            return *signal;
    }
    return 0;
}

// The results a simulated call can have: the script's "result" 1 to 7, by
// the meanings of Brazil's B signals.
inline constexpr std::array kResults = {
    e1::GroupB::FreeCharged, e1::GroupB::Busy,           e1::GroupB::NumberChanged,
    e1::GroupB::Congestion,  e1::GroupB::FreeNotCharged, e1::GroupB::FreeChargedHeld,
    e1::GroupB::Unallocated,
};

static_assert(std::ranges::all_of(e1::kVariants,
                                  [](const e1::R2Variant *variant) {
                                      return std::ranges::all_of(kResults, [&](e1::GroupB result) {
                                          return bSignalFor(*variant, result) != 0;
                                      });
                                  }),
              "every variant tells every result of a simulated call");

} // namespace ambaro
