// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace calls {

// A number index holds each number's runs of three digits.
inline constexpr std::size_t kTrigramLength = 3;

// The distinct trigrams of a number part, from its end to its start: a
// number's last digits vary most, so among equally common trigrams those
// near the end go first.
std::vector<std::string> trigramsOf(std::string_view number);

inline constexpr std::size_t kMostTrigramsAsked = 4;

struct TrigramDensity
{
    std::string trigram;
    // How often it comes among the newest calls; 0 where no call has it.
    double density = 0;
};

// Which trigrams of a number part a trigram index is asked for, all
// required: the part's rarest. The part whole would make the index
// intersect the lists of all its trigrams, and the common ones (an area
// code, a trunk's prefix) are each in a large share of the calls; the
// index's candidates are then checked for the whole part. Where the rarest
// leave digits of the part uncovered, the rarest trigram over them is asked
// for too, so at most kMostTrigramsAsked. `trigrams` are the part's, in
// trigramsOf's order.
std::vector<std::string> trigramsToAsk(std::string_view number,
                                       std::vector<TrigramDensity> trigrams);

} // namespace calls
