// SPDX-License-Identifier: Apache-2.0
#include "callstore/numbertrigrams.h"

#include <algorithm>

namespace calls {

namespace {

// The rarest trigrams asked for: each more cuts the candidates, and costs a
// walk along its list. One more may widen them.
constexpr std::size_t kLookupTrigrams = kMostTrigramsAsked - 1;

// Marks the digits of the number that the trigram covers, wherever it occurs.
void cover(std::string_view number, const std::string &trigram, std::vector<bool> &covered)
{
    for (auto at = number.find(trigram); at != std::string_view::npos;
         at = number.find(trigram, at + 1))
        std::fill_n(covered.begin() + static_cast<std::ptrdiff_t>(at), kTrigramLength, true);
}

bool coversMore(std::string_view number, const std::string &trigram,
                const std::vector<bool> &covered)
{
    std::vector<bool> more = covered;
    cover(number, trigram, more);
    return more != covered;
}

} // namespace

std::vector<std::string> trigramsOf(std::string_view number)
{
    std::vector<std::string> trigrams;
    for (std::size_t end = number.size(); end >= kTrigramLength; --end) {
        std::string trigram(number.substr(end - kTrigramLength, kTrigramLength));
        if (std::find(trigrams.begin(), trigrams.end(), trigram) == trigrams.end())
            trigrams.push_back(std::move(trigram));
    }
    return trigrams;
}

std::vector<std::string> trigramsToAsk(std::string_view number,
                                       std::vector<TrigramDensity> trigrams)
{
    std::stable_sort(
        trigrams.begin(), trigrams.end(),
        [](const TrigramDensity &a, const TrigramDensity &b) { return a.density < b.density; });
    const auto rarest = static_cast<std::ptrdiff_t>(std::min(trigrams.size(), kLookupTrigrams));
    std::vector<std::string> asked;
    std::vector<bool> covered(number.size(), false);
    for (auto each = trigrams.begin(); each != trigrams.begin() + rarest; ++each) {
        asked.push_back(each->trigram);
        cover(number, each->trigram, covered);
    }
    // The rarest trigrams often overlap at one end of the part (an extension
    // shared by many sites): a candidate must then be read only to find that
    // the rest of the part differs. The rarest trigram over the digits they
    // leave out keeps most of those candidates out of the index's answer.
    const auto widening =
        std::find_if(trigrams.begin() + rarest, trigrams.end(), [&](const TrigramDensity &each) {
            return coversMore(number, each.trigram, covered);
        });
    if (widening != trigrams.end())
        asked.push_back(widening->trigram);
    return asked;
}

} // namespace calls
