// SPDX-License-Identifier: Apache-2.0
// What a user or a site sends that makes no sense is answered 400, naming
// what is wrong, never 500 and never taken as something else.
#include "samplecalls.h"
#include "serverfixture.h"

#include "calljson/calljson.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/resource.h>

#include <limits>

namespace {

using archive::Role;
using nlohmann::json;

// Sends filters and batches of calls that make no sense and checks that the answer is 400 with the
// exact error text, and that a refused batch stores nothing. The cases are tables of parameters: a
// query is appended to a path, while a batch is made by replacing one value in the text of a good
// call. The plain tests after them cover input that is unusual but valid, such as R2 signs and the
// largest id, and a body made to nest without end.
struct BadQuery
{
    const char *name;
    const char *query;
    const char *error;
};

class BadQueries : public ServerFixture, public ::testing::WithParamInterface<BadQuery>
{
};

TEST_P(BadQueries, AreAnswered400NamingTheFilter)
{
    const auto site = addSite("Recife");
    ASSERT_EQ(sendCalls(site, {sampleCall("2026-12-14T09:00:00Z", "8133445566", "2000")})->status,
              200);
    const auto viewer = signIn("vera", Role::Viewer);
    // The list and the CSV export take the same filters, and both must refuse with a JSON error,
    // even where the export would have answered CSV.
    for (const std::string path : {"/api/calls?", "/api/calls.csv?"}) {
        const auto answer = client().Get(path + GetParam().query, viewer);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 400) << path;
        EXPECT_EQ(json::parse(answer->body)["error"], std::string(GetParam().error)) << path;
    }
}

constexpr const char *kNumberError =
    "number is a part of a number: digits, and the R2 signs B to F";
constexpr const char *kSiteError = "site is a site's name: 1 to 64 printable characters";

// The byte ff occurs nowhere in UTF-8, and c3 must be followed by a continuation byte, which 28,
// an opening parenthesis, is not. The letter in 81a falls outside B to F.
INSTANTIATE_TEST_SUITE_P(BadFilters, BadQueries,
                         ::testing::Values(BadQuery{"NumberNotUtf8", "number=%ff", kNumberError},
                                           BadQuery{"NumberNul", "number=%00", kNumberError},
                                           BadQuery{"NumberLetters", "number=81a", kNumberError},
                                           BadQuery{"NumberMarkup", "number=%3Cb%3E", kNumberError},
                                           BadQuery{"SiteNotUtf8", "site=%c3%28", kSiteError},
                                           BadQuery{"SiteNul", "site=Rec%00ife", kSiteError}),
                         [](const auto &info) { return std::string(info.param.name); });

// The R2 signs a register may carry in a number are searched for too.
TEST_F(ServerFixture, ANumberWithR2SignsIsStoredAndFound)
{
    const auto site = addSite("Recife");
    // 2000BF holds the searched part 0BF at its end, so the signs match together with a digit.
    ASSERT_EQ(sendCalls(site, {sampleCall("2026-12-14T09:00:00Z", "81334455", "2000BF")})->status,
              200);
    const auto viewer = signIn("vera", Role::Viewer);
    const auto answer = client().Get("/api/calls?number=0BF", viewer);
    ASSERT_EQ(answer->status, 200);
    EXPECT_EQ(json::parse(answer->body)["calls"].size(), 1u);
}

struct BadBatch
{
    const char *name;
    // Replaces the value of the call's member.
    const char *member;
    // Raw JSON text, quotes included, so that a case can hold what a json value could not, such as
    // 1e400.
    const char *value;
    const char *error;
};

class BadBatches : public ServerFixture, public ::testing::WithParamInterface<BadBatch>
{
};

TEST_P(BadBatches, AreRefusedWholeNamingTheMember)
{
    const auto site = addSite("Recife");
    // The good call goes first, so the errors name calls[1], and storing calls one by one up to
    // the bad one would leave a row.
    const json good = calls::callJson(sampleCall("2026-12-14T09:00:00Z", "8133445566", "2000"));
    std::string bad =
        calls::callJson(sampleCall("2026-12-14T09:01:00Z", "8133445566", "2001")).dump();
    // The quotes and colon keep "ani" from matching "ani_restricted". dump() writes no spaces, so
    // the value starts right after the colon.
    const std::string member = std::string("\"") + GetParam().member + "\":";
    const auto at = bad.find(member) + member.size();
    // A string value is skipped to its closing quote before the comma or brace is looked for, so a
    // comma inside it does not end it. For "ani":"8133445566", the search starts at the second
    // quote and stops at the comma after it; for a number it starts at its first digit. The old
    // value must hold no escaped quote.
    const auto end = bad.find_first_of(",}", bad[at] == '"' ? bad.find('"', at + 1) : at);
    bad.replace(at, end - at, GetParam().value);
    const auto answer =
        client().Post("/api/sites/calls", site, "{\"calls\": [" + good.dump() + "," + bad + "]}",
                      "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400);
    EXPECT_EQ(json::parse(answer->body)["error"], std::string(GetParam().error));
    // The good call is not kept either: a batch is taken whole or not at all.
    EXPECT_EQ(count("SELECT count(*) FROM calls"), 0);
}

// AniFormula uses the delimiter x because its text has a parenthesis followed by a quote, which
// would end a plain raw string.
INSTANTIATE_TEST_SUITE_P(
    BadMembers, BadBatches,
    ::testing::Values(
        BadBatch{"IdBeyondADouble", "id", "1e400", "calls[1].id: the number 1e400 is too large"},
        BadBatch{"AniWithNul", "ani", R"("\u0000x")",
                 "calls[1].ani: must be digits, or the R2 signs B to F"},
        BadBatch{"AniFormula", "ani", R"x("=HYPERLINK(\"http://example.com\")")x",
                 "calls[1].ani: must be digits, or the R2 signs B to F"},
        BadBatch{"DnisWithSpace", "dnis", R"("81 3344")",
                 "calls[1].dnis: must be digits, or the R2 signs B to F"},
        BadBatch{"RecordingWithControl", "recording", R"("a\u0007b.wav")",
                 "calls[1].recording: must be UTF-8 text without control characters"}),
    [](const auto &info) { return std::string(info.param.name); });

// The archive lists calls by what it controls: a site's id, however large,
// orders nothing but that site's calls.
TEST_F(ServerFixture, CallsAreListedByTheirSeizureWhateverTheSitesIds)
{
    const auto recife = addSite("Recife");
    const auto natal = addSite("Natal");
    calls::StoredCall early = sampleCall("2026-12-14T08:00:00Z", "8133445566", "1");
    // The largest id belongs to the earliest call, so a list ordered by the sites' ids would put
    // it first instead of last.
    early.id = std::numeric_limits<std::int64_t>::max();
    ASSERT_EQ(sendCalls(recife, {early})->status, 200);
    ASSERT_EQ(sendCalls(natal, {sampleCall("2026-12-14T09:00:00Z", "8433445566", "2"),
                                sampleCall("2026-12-14T10:00:00Z", "8433445566", "3")})
                  ->status,
              200);
    const auto viewer = signIn("vera", Role::Viewer);
    std::vector<std::string> order;
    std::string before;
    // Walks the list one call a page. The first request has no before; each later one passes the
    // next_before of the page it follows, so the loop also checks that paging neither skips nor
    // repeats a call across sites.
    for (int page = 0; page < 3; ++page) {
        const json found = json::parse(client().Get("/api/calls?limit=1" + before, viewer)->body);
        ASSERT_EQ(found["calls"].size(), 1u);
        order.push_back(found["calls"][0]["dnis"]);
        before = "&before=" + found["next_before"].dump();
    }
    // Each call's dnis marks it: 10:00, 09:00, then 08:00, the newest seizure first.
    EXPECT_EQ(order, (std::vector<std::string>{"3", "2", "1"}));
}

// The batch is read with the shared reader's limit on nesting: a body of
// nothing but opening brackets is refused at once, its memory bounded.
TEST_F(ServerFixture, ADeeplyNestedBatchIsRefusedWithinBoundedMemory)
{
    const auto site = addSite("Recife");
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    // One byte short of 16 MiB, all opening brackets, so that each byte would be a level of
    // nesting.
    const auto answer = client().Post("/api/sites/calls", site,
                                      std::string(16 * 1024 * 1024 - 1, '['), "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400);
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    // The body itself, held by the client and the server, and little more.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 200 * 1024) << "KiB";
}

} // namespace
