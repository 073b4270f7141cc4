// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "sqlite.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace calls::detail {

// The numbers' index holds each number's runs of three digits.
inline constexpr std::size_t kTrigramLength = 3;

// How common each trigram is among the newest calls, kept per connection: a
// part typed a digit at a time asks about the same trigrams again. A
// trigram's figure is sampled again once many calls have come since. The
// figures only choose which trigrams the index is asked for, and every
// trigram of the part is in every match, so an old figure never changes
// what a search finds.
class TrigramDensities
{
public:
    double of(sql::Database &db, const std::string &trigram, std::int64_t newestId);

private:
    struct Sample
    {
        double density = 0;
        std::int64_t newestId = 0;
    };
    std::unordered_map<std::string, Sample> samples_;
};

// What the numbers' index is asked for a number part of three digits or
// more: the part's rarest trigrams among the newest calls, all required. The
// part as a phrase would make the index intersect the lists of all its
// trigrams, and the common ones (an area code, a trunk's prefix) are each in
// a large share of the calls; the index's candidates are then checked for
// the whole part. Where those leave digits of the part uncovered, the rarest
// trigram over them is asked for too. A trigram no call has is the rarest of all: the search
// then ends at once.
std::string numberMatch(sql::Database &db, TrigramDensities &densities, std::string_view number);

} // namespace calls::detail
