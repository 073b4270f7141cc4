// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "sqlite.h"

#include <string>
#include <string_view>

namespace calls::detail {

// The numbers' index holds each number's runs of three digits.
inline constexpr std::size_t kTrigramLength = 3;

// What the numbers' index is asked for a number part of three digits or
// more: the part's rarest trigrams among the newest calls, all required. The
// part as a phrase would make the index intersect the lists of all its
// trigrams, and the common ones (an area code, a trunk's prefix) are each in
// a large share of the calls; the index's candidates are then checked for
// the whole part. Where those leave digits of the part uncovered, the rarest
// trigram over them is asked for too. A trigram no call has is the rarest of all: the search
// then ends at once.
std::string numberMatch(sql::Database &db, std::string_view number);

} // namespace calls::detail
