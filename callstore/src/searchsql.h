// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callstore/callquery.h"

#include <cstdint>
#include <string>
#include <vector>

namespace calls::detail {

// A parameter's value: a whole number, a number of seconds, or text.
struct Binding
{
    enum class Kind { Integer, Real, Text };
    Kind kind = Kind::Integer;
    std::int64_t integer = 0;
    double real = 0;
    std::string text;
};

// One SQL statement of a search: the text is made of the program's own
// fragments only, every value from the query is a parameter, bound in this
// order. A statement that lists calls ends in "LIMIT ?", the one parameter
// left for the runner: how many calls the page still needs.
struct SearchSql
{
    std::string text;
    std::vector<Binding> bindings;
};

// Up to this many candidates of a number part are sorted by another column
// than the seizure; a part with more is looked for along that column's index
// instead, where a page fills quickly.
inline constexpr std::int64_t kFewNumberMatches = 20'000;

// Whether the filter's number part is looked for through the numbers' index
// (three digits or more): then the statements take the index's MATCH
// expression for it (numberMatch in numberterms.h). A part that is not
// digits only is refused (std::invalid_argument).
bool indexesNumber(const CallFilter &filter);
// Whether a search must first count its number part's candidates (up to
// kFewNumberMatches) to choose how to look for it: sorted by another column
// than the seizure, with a part the numbers' index holds.
bool countsNumberMatches(const CallQuery &query);
// Counts the calls the index's MATCH expression gives, up to the cap given
// as parameter 2.
SearchSql numberMatchesSql(const std::string &numberMatch);

// The statements of a search, run in turn until the page is full. A page
// after a key in an order other than the seizure's is two: first the calls
// with the key's own sort value after its id, then those past that value;
// each walks its index from a seek, however deep the page. `numberMatch` is
// empty unless indexesNumber; `fewNumberMatches` comes from numberMatchesSql
// when countsNumberMatches.
std::vector<SearchSql> searchSql(const CallQuery &query, const std::string &numberMatch,
                                 bool fewNumberMatches);
// Counts the calls a filter matches, up to a cap given as its last parameter.
SearchSql countSql(const CallFilter &filter, const std::string &numberMatch);

} // namespace calls::detail
