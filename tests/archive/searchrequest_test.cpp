// SPDX-License-Identifier: Apache-2.0
#include "archive/searchrequest.h"

#include "callrecord/utctime.h"

#include "casenames.h"

#include <gtest/gtest.h>

namespace {

using archive::parseSearch;
using Query = std::multimap<std::string, std::string>;

TEST(SearchRequest, EveryFilterIsRead)
{
    // `from` is a date alone and is read as midnight UTC of that day, while `to` carries a time
    // down to the millisecond.
    const auto parsed = parseSearch({{"number", "3344"},
                                     {"from", "2026-12-14"},
                                     {"to", "2026-12-15T08:00:00.500Z"},
                                     {"site", "Recife"},
                                     {"direction", "outgoing"},
                                     {"answered", "no"},
                                     {"limit", "20"},
                                     {"before", "1234"}});
    // An empty error means that the request was accepted. The check is an ASSERT because the
    // fields below are worth comparing only then.
    ASSERT_EQ(parsed.error, "");
    const archive::CallSearch &search = parsed.search;
    EXPECT_EQ(search.number, "3344");
    EXPECT_EQ(search.from, calls::parseUtc("2026-12-14T00:00:00Z"));
    EXPECT_EQ(search.to, calls::parseUtc("2026-12-15T08:00:00.500Z"));
    EXPECT_EQ(search.site, "Recife");
    EXPECT_EQ(search.direction, calls::Direction::Outgoing);
    EXPECT_EQ(search.answered, false);
    EXPECT_EQ(search.limit, 20);
    EXPECT_EQ(search.before, 1234);
}

TEST(SearchRequest, EmptyValuesAreLeftOut)
{
    const auto parsed = parseSearch({{"number", ""}, {"site", ""}, {"answered", ""}});
    ASSERT_EQ(parsed.error, "");
    // Checks that there is no value at all, not that there is an empty text, which would be a
    // filter of its own.
    EXPECT_FALSE(parsed.search.number);
    EXPECT_FALSE(parsed.search.site);
    EXPECT_FALSE(parsed.search.answered);
    // The limit that applies when the request gives none.
    EXPECT_EQ(parsed.search.limit, 50);
}

class BadSearches : public ::testing::TestWithParam<std::pair<std::string, std::string>>
{
};

TEST_P(BadSearches, AreRefused)
{
    // The request holds this one parameter and nothing else, so the error can only come from it.
    EXPECT_NE(parseSearch({GetParam()}).error, "");
}

// The values lie close to accepted ones: "2026-12" lacks the day that "2026-12-14" has, and "1" is
// refused for `answered` where "no" is read. For `limit`, 0 and 1001 are both refused, while 20
// passes above.
INSTANTIATE_TEST_SUITE_P(Values, BadSearches,
                         ::testing::Values(std::pair{"from", "14/12/2026"},
                                           std::pair{"to", "2026-12"},
                                           std::pair{"direction", "both"},
                                           std::pair{"answered", "1"}, std::pair{"limit", "0"},
                                           std::pair{"limit", "1001"}, std::pair{"limit", "-5"},
                                           std::pair{"before", "x"}),
                         [](const auto &info) {
                             // GoogleTest needs a different name for each case. The index ensures
                             // that even if wordsName() gives two cases the same words: "limit"
                             // with "-5" ends in _6.
                             return wordsName(info.param.first + " " + info.param.second) + "_" +
                                    std::to_string(info.index);
                         });

} // namespace
