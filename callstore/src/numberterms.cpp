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
// New calls after which a trigram's figure is sampled again.
constexpr std::int64_t kResampleAfterCalls = kSampledCalls;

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
    std::vector<TrigramDensity> trigrams;
    for (std::string &text : trigramsOf(number)) {
        const double seen = densities.of(db, text, newest);
        trigrams.push_back({std::move(text), seen});
    }
    std::string match;
    for (const std::string &trigram : trigramsToAsk(number, std::move(trigrams))) {
        match += match.empty() ? "\"" : " AND \"";
        match += trigram;
        match += '"';
    }
    return match;
}

} // namespace calls::detail
