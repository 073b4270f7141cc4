// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callrecord/time.h"

#include <algorithm>
#include <cstdint>

namespace calls::detail {

// A call's id is its seizure in milliseconds times this, plus its rank among
// the calls seized in that millisecond (StoredCall).
inline constexpr std::int64_t kIdsPerMillisecond = 1000;

// The first id of the millisecond of `seizure` (times before 1970 count as
// 1970, as formatUtc writes them).
constexpr std::int64_t callIdBase(Time seizure)
{
    return std::max<Time>(seizure, 0) / milliseconds(1) * kIdsPerMillisecond;
}

// The first id of a call seized at or after `time`: the stored seizures are
// whole milliseconds.
constexpr std::int64_t firstIdFrom(Time time)
{
    return callIdBase(time + milliseconds(1) - 1);
}

} // namespace calls::detail
