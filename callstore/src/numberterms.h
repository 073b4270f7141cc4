// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "sqlite.h"

#include "callstore/numbertrigrams.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace calls::detail {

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
// more, as an FTS5 expression: the part's rarest trigrams among the newest
// calls (trigramsToAsk). A trigram no call has is the rarest of all: the
// search then ends at once.
std::string numberMatch(sql::Database &db, TrigramDensities &densities, std::string_view number);

} // namespace calls::detail
