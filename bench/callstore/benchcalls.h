// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callrecord/callrecord.h"

#include <cstdint>
#include <string>

namespace bench {

// One call of the benchmark's store and its site.
struct BenchCall
{
    std::string site;
    calls::CallRecord call;
};

// The sites and their area codes.
inline constexpr int kSites = 6;

// Call `index` of `total` spread evenly over 2026 in seizure order: six
// sites' traffic, each with four boards of 30 channels, its own callers
// (a few call often, most seldom) with 10- and 11-digit numbers, 4-digit
// extensions and 8- to 11-digit dialled numbers; 60 % incoming, about 70 %
// answered, with a recording. Every field is drawn from the index alone, so
// that a fill can stop and go on.
BenchCall benchCall(std::int64_t index, std::int64_t total);

} // namespace bench
