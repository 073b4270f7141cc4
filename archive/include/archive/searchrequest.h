// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archive/archivedcall.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace archive {

// A search from a request's query: number (a part of a number: digits and
// the R2 signs B to F), from, to (UTC times such as 2026-12-14T09:31:05Z,
// or dates, 2026-12-14, meaning their start), site (a site's name),
// direction (incoming, outgoing), answered (yes, no), limit (1 to 1000),
// before (an archive id). Empty values are left out, and names of none.
struct ParsedSearch
{
    CallSearch search;
    // Else the first value that makes no sense, for the answer.
    std::string error;
    // For the audit, what was given, as a query in the names' order: the
    // filters, and the page (before, limit).
    std::string filter;
    std::string page;
};

ParsedSearch parseSearch(const std::multimap<std::string, std::string> &query);

// A query's values as a search reads them (the audit's too): a whole number
// of digits only; a UTC time, or a date for its start.
std::optional<std::int64_t> wholeNumber(const std::string &text);
std::optional<calls::Time> timeOrDate(const std::string &text);

} // namespace archive
