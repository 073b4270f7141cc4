// SPDX-License-Identifier: Apache-2.0
#include "numberterms.h"

#include <algorithm>
#include <vector>

namespace calls::detail {

namespace {

// How many of a trigram's newest calls show how common it is: enough to
// tell a random trigram (about one call in seventy) from a prefix's (one in
// fifteen), few enough to cost a fraction of a millisecond.
constexpr std::int64_t kSampledCalls = 2000;
// The rarest trigrams asked for: each more cuts the candidates, and costs a
// walk along its list.
constexpr std::size_t kLookupTrigrams = 3;
// New calls after which a trigram's figure is sampled again.
constexpr std::int64_t kResampleAfterCalls = kSampledCalls;

struct Trigram
{
    std::string text;
    // Calls with it per id among its newest calls: ids follow time, so
    // this is how often it comes.
    double density = 0;
};

std::int64_t newestId(sql::Database &db)
{
    auto statement = db.prepare("SELECT coalesce(max(id), 0) FROM calls");
    statement.step();
    return statement.integer(0);
}

double sampledDensity(sql::Database &db, const std::string &trigram, std::int64_t newest)
{
    auto statement = db.prepare("SELECT count(*), min(rowid) FROM (SELECT rowid FROM calls_numbers "
                                "WHERE calls_numbers MATCH ?1 ORDER BY rowid DESC LIMIT ?2)");
    statement.bind(1, '"' + trigram + '"');
    statement.bind(2, kSampledCalls);
    statement.step();
    const std::int64_t calls = statement.integer(0);
    if (calls == 0)
        return 0;
    const std::int64_t span = newest - statement.integer(1) + 1;
    return static_cast<double>(calls) / static_cast<double>(std::max<std::int64_t>(span, 1));
}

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

// The distinct trigrams of a number part, from its end to its start: a
// number's last digits vary most, so among equally common trigrams those
// near the end go first.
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

} // namespace

double TrigramDensities::of(sql::Database &db, const std::string &trigram, std::int64_t newestId)
{
    const auto known = samples_.find(trigram);
    if (known != samples_.end() && newestId - known->second.newestId < kResampleAfterCalls)
        return known->second.density;
    const double density = sampledDensity(db, trigram, newestId);
    samples_[trigram] = {density, newestId};
    return density;
}

std::string numberMatch(sql::Database &db, TrigramDensities &densities, std::string_view number)
{
    const std::int64_t newest = newestId(db);
    std::vector<Trigram> trigrams;
    for (std::string &text : trigramsOf(number)) {
        const double seen = densities.of(db, text, newest);
        trigrams.push_back({std::move(text), seen});
    }
    std::stable_sort(trigrams.begin(), trigrams.end(),
                     [](const Trigram &a, const Trigram &b) { return a.density < b.density; });
    std::vector<Trigram> asked(
        trigrams.begin(),
        trigrams.begin() + static_cast<std::ptrdiff_t>(std::min(trigrams.size(), kLookupTrigrams)));
    // The rarest trigrams often overlap at one end of the part (an extension
    // shared by many sites): a candidate must then be read only to find that
    // the rest of the part differs. The rarest trigram over the digits they
    // leave out keeps most of those candidates out of the index's answer.
    std::vector<bool> covered(number.size(), false);
    for (const Trigram &trigram : asked)
        cover(number, trigram.text, covered);
    const auto widening =
        std::find_if(trigrams.begin() + static_cast<std::ptrdiff_t>(asked.size()), trigrams.end(),
                     [&](const Trigram &each) { return coversMore(number, each.text, covered); });
    if (widening != trigrams.end())
        asked.push_back(*widening);
    std::string match;
    for (const Trigram &trigram : asked) {
        match += match.empty() ? "\"" : " AND \"";
        match += trigram.text;
        match += '"';
    }
    return match;
}

} // namespace calls::detail
