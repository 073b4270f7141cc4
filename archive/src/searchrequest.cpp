// SPDX-License-Identifier: Apache-2.0
#include "archive/searchrequest.h"

#include "callrecord/utctime.h"
#include "numbertext.h"
#include "plaintext.h"

#include <httplib.h>

#include <algorithm>
#include <charconv>

namespace archive {

namespace {

// Turns the query parameters of a call search into a CallSearch, or into a message telling what a
// wrong one should be. parseSearch goes through the parameters and stops at the first bad value.
// Alongside the search it rebuilds two encoded query strings, one of the filters and one of the
// paging (limit and before). A failure carries a default search and empty strings, so its message
// has to be looked at first.
ParsedSearch failure(std::string message)
{
    return {CallSearch(), std::move(message), {}, {}};
}

// The longest a site's name is (accounts.cpp).
constexpr std::size_t kLongestSite = 64;

void append(std::string &query, const std::string &name, const std::string &value)
{
    // The separator goes before each pair but the first: number=12, then site=a, gives
    // "number=12&site=a".
    query += (query.empty() ? "" : "&") + name + '=' + httplib::detail::encode_query_param(value);
}

} // namespace

std::optional<std::int64_t> wholeNumber(const std::string &text)
{
    std::int64_t value = 0;
    // The digits are checked first because from_chars would take a leading minus. "-5" stops here,
    // while 99999999999999999999 passes and is refused below, as it overflows 64 bits.
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<calls::Time> timeOrDate(const std::string &text)
{
    // Ten characters are taken for a date and read as the midnight it begins with: "2026-12-14"
    // becomes 2026-12-14T00:00:00Z.
    if (text.size() == 10)
        return calls::parseUtc(text + "T00:00:00Z");
    return calls::parseUtc(text);
}

ParsedSearch parseSearch(const std::multimap<std::string, std::string> &query)
{
    CallSearch search;
    std::string filter;
    std::string page;
    // The map is ordered by name, so of several bad values the one told is the first by name, not
    // by place in the request. A name not known here is passed over and goes into neither string.
    for (const auto &[name, value] : query) {
        // A parameter with an empty value counts as not given.
        if (value.empty())
            continue;
        if (name == "limit" || name == "before")
            append(page, name, value);
        else if (name == "number" || name == "from" || name == "to" || name == "site" ||
                 name == "direction" || name == "answered")
            append(filter, name, value);
        if (name == "number") {
            if (!isNumberText(value))
                return failure("number is a part of a number: digits, and the R2 signs B to F");
            search.number = value;
        } else if (name == "from" || name == "to") {
            const auto time = timeOrDate(value);
            if (!time)
                return failure(name + " is a UTC time such as 2026-12-14T09:31:05Z or a date "
                                      "such as 2026-12-14");
            (name == "from" ? search.from : search.to) = time;
        } else if (name == "site") {
            if (!isPlainText(value) || value.size() > kLongestSite)
                return failure("site is a site's name: 1 to 64 printable characters");
            search.site = value;
        } else if (name == "direction") {
            if (value != "incoming" && value != "outgoing")
                return failure("direction is incoming or outgoing");
            search.direction =
                value == "incoming" ? calls::Direction::Incoming : calls::Direction::Outgoing;
        } else if (name == "answered") {
            if (value != "yes" && value != "no")
                return failure("answered is yes or no");
            search.answered = value == "yes";
        } else if (name == "limit") {
            const auto limit = wholeNumber(value);
            if (!limit || *limit < 1 || *limit > kLargestPage)
                return failure("limit is a number of calls from 1 to " +
                               std::to_string(kLargestPage));
            search.limit = static_cast<int>(*limit);
        } else if (name == "before") {
            const auto before = wholeNumber(value);
            if (!before)
                return failure("before is an archive id");
            search.before = before;
        }
    }
    return {search, {}, filter, page};
}

} // namespace archive
