// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "sqlite.h"

#include <string>
#include <string_view>
#include <vector>

namespace calls::detail {

// The distinct trigrams of a number part, from its end to its start: a
// number's last digits vary most, so among equally common trigrams those
// near the end go first.
std::vector<std::string> trigramsOf(std::string_view number);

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
