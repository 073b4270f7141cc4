// SPDX-License-Identifier: Apache-2.0
#include "numberterms.h"

#include <algorithm>

namespace calls::detail {

namespace {

constexpr std::size_t kTrigram = 3;
// How many of a trigram's newest calls show how common it is: enough to
// tell a random trigram (about one call in seventy) from a prefix's (one in
// fifteen), few enough to cost a fraction of a millisecond.
constexpr std::int64_t kSampledCalls = 2000;
// The trigrams asked for: each more cuts the candidates, and costs a walk
// along its list.
constexpr std::size_t kLookupTrigrams = 3;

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

double density(sql::Database &db, const std::string &trigram, std::int64_t newest)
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

std::vector<std::string> trigramsOf(std::string_view number)
{
    std::vector<std::string> trigrams;
    for (std::size_t end = number.size(); end >= kTrigram; --end) {
        std::string trigram(number.substr(end - kTrigram, kTrigram));
        if (std::find(trigrams.begin(), trigrams.end(), trigram) == trigrams.end())
            trigrams.push_back(std::move(trigram));
    }
    return trigrams;
}

std::string numberMatch(sql::Database &db, std::string_view number)
{
    const std::int64_t newest = newestId(db);
    std::vector<Trigram> trigrams;
    for (std::string &text : trigramsOf(number)) {
        const double seen = density(db, text, newest);
        trigrams.push_back({std::move(text), seen});
    }
    std::stable_sort(trigrams.begin(), trigrams.end(),
                     [](const Trigram &a, const Trigram &b) { return a.density < b.density; });
    trigrams.resize(std::min(trigrams.size(), kLookupTrigrams));
    std::string match;
    for (const Trigram &trigram : trigrams) {
        match += match.empty() ? "\"" : " AND \"";
        match += trigram.text;
        match += '"';
    }
    return match;
}

} // namespace calls::detail
