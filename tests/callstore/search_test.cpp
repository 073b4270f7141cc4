// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "storefixture.h"

#include "callstore/callstore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>

namespace calls {
namespace {

using test::answeredCall;
using test::at;

// Checks what a call store's search and count return against seven fixed calls, each named by a
// letter so that a result can be compared as text such as "G E D". SearchTest fills a fresh store
// with them and keeps a map from store id to letter; FilterTest and SortTest run tables of cases
// on top of it. A filter is tried three ways that must agree: searching, counting, and asking
// matches() about calls already read. Sorting is checked by walking pages of two and comparing
// them with a sort done in the test itself.
struct NamedCall
{
    std::string name;
    std::string site;
    CallRecord call;
};

// Drops the answer and clear times of an answered call; end and clearedBy keep what answeredCall
// gave them. The signal is a parameter because C carries 2 and E none, which gives the Result
// column values other than the 1 of the answered calls.
CallRecord unanswered(CallRecord call, std::optional<int> bSignal)
{
    call.answer.reset();
    call.clear.reset();
    call.bSignal = bSignal;
    return call;
}

CallRecord outgoing(CallRecord call)
{
    call.direction = Direction::Outgoing;
    return call;
}

// With no calling number, D can only be found by its dialled 5550123.
CallRecord restricted(CallRecord call)
{
    call.callingNumber.clear();
    call.callingNumberRestricted = true;
    return call;
}

// Seven calls over five days, two sites. G was seized in the same
// millisecond as F, on another channel, and is added first: within a
// millisecond, the later add is the newer.
const std::vector<NamedCall> &calls()
{
    // One static vector, so the fixture's rbegin() and rend() come from the same object. The
    // letters run from oldest to newest, which makes expected results read backwards: F G E D C B
    // A.
    static const std::vector<NamedCall> kCalls = {
        {"A", "Matriz", answeredCall("2026-12-01T08:00:00Z", 1, "1155501234", "2000")},
        {"B", "Matriz",
         outgoing(answeredCall("2026-12-01T09:00:00Z", 2, "2001", "1140041234", seconds(90)))},
        {"C", "Filial",
         unanswered(answeredCall("2026-12-02T10:00:00Z", 3, "21987650123", "3000"), 2)},
        {"D", "Matriz",
         restricted(answeredCall("2026-12-03T11:00:00Z", 1, "", "5550123", seconds(5)))},
        {"E", "Filial",
         outgoing(unanswered(answeredCall("2026-12-04T12:00:00Z", 4, "3001", "08005550199"),
                             std::nullopt))},
        {"F", "Matriz",
         answeredCall("2026-12-05T13:00:00Z", 2, "1133334444", "2001", seconds(600))},
        {"G", "Matriz", answeredCall("2026-12-05T13:00:00Z", 5, "1155501299", "2002", seconds(10))},
    };
    return kCalls;
}

class SearchTest : public ::testing::Test
{
protected:
    SearchTest()
    {
        // Added out of time order, as a capture decoded later would be.
        for (auto it = calls().rbegin(); it != calls().rend(); ++it)
            names_[store_.add(it->site, it->call).id] = it->name;
    }

    // Letters in the order found, parted by single spaces. at() throws for an id the fixture did
    // not add, so a stray call fails the test.
    std::string namesOf(const std::vector<StoredCall> &found) const
    {
        std::string text;
        for (const StoredCall &call : found)
            text += (text.empty() ? "" : " ") + names_.at(call.id);
        return text;
    }

    // Declared before store_, which opens its file in it. Members are destroyed in reverse order,
    // so the store closes before the folder is removed.
    test::TempFolder folder_;
    CallStore store_{folder_ / "Chamadas.db", CallStore::OpenMode::CreateIfMissing};
    std::map<std::int64_t, std::string> names_;
};

struct FilterCase
{
    std::string name;
    CallFilter filter;
    // Newest first.
    std::string expected;
};

class FilterTest : public SearchTest, public ::testing::WithParamInterface<FilterCase>
{
};

TEST_P(FilterTest, FindsTheMatchingCallsNewestFirst)
{
    CallQuery query;
    query.filter = GetParam().filter;
    EXPECT_EQ(namesOf(store_.search(query)), GetParam().expected);
    // The count is read off the expected text: "G E D A" has three spaces, so four calls. Empty
    // text would come out as one call by that rule and is handled apart.
    const std::size_t matches =
        GetParam().expected.empty()
            ? 0
            : static_cast<std::size_t>(
                  std::count(GetParam().expected.begin(), GetParam().expected.end(), ' ') + 1);
    EXPECT_EQ(store_.count(query.filter).calls, static_cast<std::int64_t>(matches));
}

// A call that arrives after a search is shown by the filter alone: it
// must agree with the search on every call.
TEST_P(FilterTest, MatchesTheCallsTheSearchFinds)
{
    std::string matching;
    // The empty query returns the calls newest first, so appending those that match keeps the
    // order of the expected text.
    for (const StoredCall &call : store_.search({})) {
        if (matches(GetParam().filter, call))
            matching += (matching.empty() ? "" : " ") + names_.at(call.id);
    }
    EXPECT_EQ(matching, GetParam().expected);
}

// Calls heard outside the boards (e1decode's, board 0 and port 0) are on
// the port of their channel's number, beside the boards' calls on that port;
// a port past the channels' numbers is no channel of theirs.
TEST(PortFilter, TakesTheCallsOutsideTheBoardsByTheirChannel)
{
    test::TempFolder folder;
    CallStore store(folder / "Chamadas.db", CallStore::OpenMode::CreateIfMissing);
    std::map<std::int64_t, std::string> names;
    const auto outsideTheBoards = [](const char *seizure, int channel) {
        CallRecord call = answeredCall(seizure, channel, "1155501234", "2000");
        call.board = 0;
        call.port = 0;
        return call;
    };
    // Keeps channel 7 while it moves to port 67 of board 2. It must not turn up under port 7: the
    // channel stands for the port only in calls of board 0.
    CallRecord onBoard2 = answeredCall("2026-12-01T11:00:00Z", 7, "1155501234", "2000");
    onBoard2.board = 2;
    onBoard2.port = 67;
    const std::vector<std::pair<std::string, CallRecord>> kept = {
        {"Board1Port7", answeredCall("2026-12-01T08:00:00Z", 7, "1155501234", "2000")},
        {"Capture7", outsideTheBoards("2026-12-01T09:00:00Z", 7)},
        {"Capture8", outsideTheBoards("2026-12-01T10:00:00Z", 8)},
        {"Board2Port67", onBoard2},
    };
    for (const auto &[name, call] : kept)
        names[store.add("servidor", call).id] = name;
    // Port 7 takes two of the four calls, Capture7 first because it was seized an hour after
    // Board1Port7.
    for (const auto &[port, expected] : std::vector<std::pair<int, std::string>>{
             {7, "Capture7 Board1Port7"}, {8, "Capture8"}, {67, "Board2Port67"}, {31, ""}}) {
        CallQuery query;
        query.filter.port = port;
        std::string found;
        for (const StoredCall &call : store.search(query))
            found += (found.empty() ? "" : " ") + names.at(call.id);
        EXPECT_EQ(found, expected) << port;
        EXPECT_EQ(store.count(query.filter).calls,
                  expected.empty() ? 0 : std::count(expected.begin(), expected.end(), ' ') + 1)
            << port;
        std::string matching;
        for (const StoredCall &call : store.search({}))
            if (matches(query.filter, call))
                matching += (matching.empty() ? "" : " ") + names.at(call.id);
        EXPECT_EQ(matching, expected) << port;
    }
}

TEST(Matches, ANumberPartThatIsNotDigitsMatchesNothing)
{
    StoredCall call;
    call.call = test::answeredCall("2026-12-01T08:00:00Z", 1, "1155501234", "2000");
    CallFilter filter;
    filter.number = "555";
    EXPECT_TRUE(matches(filter, call));
    // matches() answers false here, where search() and count() throw std::invalid_argument for
    // such a part.
    filter.number = "55a";
    EXPECT_FALSE(matches(filter, call));
}

CallFilter withNumber(std::string number)
{
    CallFilter filter;
    filter.number = std::move(number);
    return filter;
}

// A bound left out stays unset in the filter, which leaves that side of the time range open.
CallFilter between(std::optional<std::string> from, std::optional<std::string> to)
{
    CallFilter filter;
    if (from)
        filter.from = at(*from);
    if (to)
        filter.to = at(*to);
    return filter;
}

CallFilter onPort(int port)
{
    CallFilter filter;
    filter.port = port;
    return filter;
}

CallFilter inDirection(Direction direction)
{
    CallFilter filter;
    filter.direction = direction;
    return filter;
}

// Takes a filter and returns it with one more condition, so calls can be nested:
// answeredOnly(incoming(withNumber("555"))) starts from G E D A and loses E, which is outgoing and
// unanswered.
CallFilter answeredOnly(CallFilter filter = {})
{
    filter.answeredOnly = true;
    return filter;
}

CallFilter ofSite(std::string site, CallFilter filter = {})
{
    filter.site = std::move(site);
    return filter;
}

CallFilter incoming(CallFilter filter)
{
    filter.direction = Direction::Incoming;
    return filter;
}

// The number cases cover parts of one and two digits, too short to hold a trigram, and longer
// ones. "555012" is inside the numbers of G, D and A, but E has 5550199 and drops out at the last
// digit. "5555" is made of the trigram 555 alone, which four calls have, yet no number holds four
// fives in a row, so finding the trigrams is not enough.
INSTANTIATE_TEST_SUITE_P(
    Filters, FilterTest,
    ::testing::Values(
        FilterCase{"Everything", {}, "F G E D C B A"},
        FilterCase{"PartInsideTheCallingNumber", withNumber("5550123"), "D A"},
        FilterCase{"PartOfTheDialledNumber", withNumber("4004"), "B"},
        FilterCase{"ThreeDigits", withNumber("555"), "G E D A"},
        FilterCase{"TwoDigits", withNumber("12"), "G D C B A"},
        FilterCase{"OneDigit", withNumber("9"), "G E C"},
        FilterCase{"WholeNumber", withNumber("08005550199"), "E"},
        FilterCase{"PartOfManyTrigrams", withNumber("555012"), "G D A"},
        FilterCase{"HasTheTrigramsButNotThePart", withNumber("5555"), ""},
        FilterCase{"NumberNowhere", withNumber("777"), ""}, FilterCase{"Port", onPort(1), "D A"},
        FilterCase{"Outgoing", inDirection(Direction::Outgoing), "E B"},
        FilterCase{"Answered", answeredOnly(), "F G D B A"},
        FilterCase{"Site", ofSite("Filial"), "E C"},
        FilterCase{"FromIsInclusive", between("2026-12-03T11:00:00Z", std::nullopt), "F G E D"},
        FilterCase{"ToIsExclusive", between(std::nullopt, "2026-12-03T11:00:00Z"), "C B A"},
        FilterCase{"FromTo", between("2026-12-02T00:00:00Z", "2026-12-05T00:00:00Z"), "E D C"},
        FilterCase{"MillisecondBounds",
                   between("2026-12-05T12:59:59.999Z", "2026-12-05T13:00:00.001Z"), "F G"},
        FilterCase{"NumberIncomingAnswered", answeredOnly(incoming(withNumber("555"))), "G D A"},
        FilterCase{"ShortNumberAndSite", ofSite("Filial", withNumber("12")), "C"},
        FilterCase{"NumberAndTime",
                   [] {
                       // A also has 555 in its number but was seized on 1 December, before the
                       // lower bound, so only G, E and D remain.
                       CallFilter filter = between("2026-12-02T00:00:00Z", std::nullopt);
                       filter.number = "555";
                       return filter;
                   }(),
                   "G E D"}),
    byName);

TEST_F(SearchTest, AFullPageStopsAtTheLimit)
{
    CallQuery query;
    query.limit = 3;
    EXPECT_EQ(namesOf(store_.search(query)), "F G E");
    query.filter.number = "555";
    // Four calls match 555 (G E D A); the limit must count matching calls and keep the newest two.
    query.limit = 2;
    EXPECT_EQ(namesOf(store_.search(query)), "G E");
}

TEST_F(SearchTest, CountsUpToTheCap)
{
    // Seven calls are stored, so a cap of 3 stops the count at 3 and atLeast says there may be
    // more. With a cap of 8 the count ends below it and is exact.
    EXPECT_EQ(store_.count({}, 3).calls, 3);
    EXPECT_TRUE(store_.count({}, 3).atLeast);
    EXPECT_EQ(store_.count({}, 7).calls, 7);
    EXPECT_FALSE(store_.count({}, 8).atLeast);
    EXPECT_EQ(store_.count(withNumber("555"), 2).calls, 2);
}

TEST_F(SearchTest, ANumberPartIsDigitsOnly)
{
    // These characters mean something in SQL LIKE patterns or SQLite full-text queries, beside a
    // plain space. Each part must be refused, not searched for as a pattern.
    for (const char *part : {"55%", "5 5", "\"555\"", "555*"}) {
        CallQuery query;
        query.filter.number = part;
        EXPECT_THROW(store_.search(query), std::invalid_argument) << part;
        EXPECT_THROW(store_.count(query.filter), std::invalid_argument) << part;
    }
}

// A connection remembers how common trigrams are; a trigram no call had
// must still find the calls that come with it later.
TEST_F(SearchTest, AConnectionThatSearchedFindsCallsThatCameLater)
{
    // A second connection to the file that store_ holds open, so the new call reaches it through
    // the file and not through its own memory.
    CallStore reader(folder_ / "Chamadas.db", CallStore::OpenMode::ReadOnly);
    // This first count matters: it makes the reader look up trigrams (975, 753, 531) that none of
    // the seven calls has, before one arrives.
    EXPECT_EQ(reader.count(withNumber("97531")).calls, 0);
    store_.add("Matriz", answeredCall("2026-12-06T09:00:00Z", 3, "1197531000", "2001"));
    EXPECT_EQ(reader.count(withNumber("97531")).calls, 1);
}

TEST_F(SearchTest, FindsACallById)
{
    const auto all = store_.search({});
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(store_.call(all[2].id)->call.callingNumber, all[2].call.callingNumber);
    // No call may have the id one above that of F, the newest. E was added straight after F, so
    // this holds only while ids are not consecutive numbers in order of adding.
    EXPECT_FALSE(store_.call(all[0].id + 1));
}

struct SortCase
{
    SortColumn column;
    bool descending;
    std::string number;
};

// Port, descending, with "555" becomes PortDescendingNumber555; without a number the last part is
// left out. Each case needs a name of its own, as GoogleTest refuses duplicates within a suite.
std::string caseName(const SortCase &sort)
{
    // Indexed by the value of SortColumn, so the names must stay in the order of its enumerators.
    static const char *const kNames[] = {"Start",         "Port",   "Direction", "CallingNumber",
                                         "DialledNumber", "Result", "Duration"};
    return std::string(kNames[static_cast<int>(sort.column)]) +
           (sort.descending ? "Descending" : "Ascending") +
           (sort.number.empty() ? "" : "Number" + sort.number);
}

// GoogleTest finds this by argument-dependent lookup and prints the case by name instead of
// dumping its bytes.
void PrintTo(const SortCase &sort, std::ostream *out)
{
    *out << caseName(sort);
}

// The sort key, read off the record as the user sees it.
std::tuple<std::int64_t, std::string> sortKey(const StoredCall &stored, SortColumn column)
{
    const CallRecord &call = stored.call;
    // Each column fills one half of the tuple and leaves the other constant, so one return type
    // serves numbers and text and only the filled half decides.
    switch (column) {
    case SortColumn::Start:
        return {call.seizure, {}};
    case SortColumn::Port:
        return {call.port, {}};
    case SortColumn::Direction:
        // Ordered by the name's text, not by the enumerator's value.
        return {0, directionName(call.direction)};
    case SortColumn::CallingNumber:
        // Compared as text: C's 21987650123 comes before E's 3001, and D's empty number before
        // both.
        return {0, call.callingNumber};
    case SortColumn::DialledNumber:
        return {0, call.dialledNumber};
    case SortColumn::Result:
        // A call with no signal sorts as 0, so E comes before the answered calls (1) and C (2) in
        // ascending order.
        return {call.bSignal.value_or(0), {}};
    case SortColumn::Duration:
        return {call.talkTime(), {}};
    }
    return {};
}

class SortTest : public SearchTest, public ::testing::WithParamInterface<SortCase>
{
};

TEST_P(SortTest, PagesThroughEveryCallInOrder)
{
    const SortCase &sort = GetParam();
    CallQuery query;
    query.filter.number = sort.number;
    query.sortBy = sort.column;
    query.descending = sort.descending;
    // Pages of two make seven calls end on a page of one, while the four calls with 555 fill two
    // pages and need an empty third to end the walk.
    query.limit = 2;
    std::vector<StoredCall> paged;
    // Bounded, so that a page key that fails to move forward ends in a failed comparison and not
    // in an endless loop.
    for (int page = 0; page < 10; ++page) {
        const auto found = store_.search(query);
        paged.insert(paged.end(), found.begin(), found.end());
        if (found.size() < 2)
            break;
        // Reached only after a full page, so back() has a call to read. The next page starts after
        // this last call in the order of the sorted column.
        query.after = pageKey(found.back(), sort.column);
    }

    CallQuery all;
    all.filter.number = sort.number;
    // Well above the seven calls, so the expected list comes in one page and does not depend on
    // paging.
    all.limit = 100;
    std::vector<StoredCall> expected = store_.search(all);
    std::sort(expected.begin(), expected.end(), [&](const StoredCall &a, const StoredCall &b) {
        // The id breaks ties, as between A and D, both on port 1. Without it the order of equal
        // keys would be open and pages could repeat or skip a call.
        const auto keyA = std::tuple_cat(sortKey(a, sort.column), std::make_tuple(a.id));
        const auto keyB = std::tuple_cat(sortKey(b, sort.column), std::make_tuple(b.id));
        // Descending reverses the whole tuple, so equal keys come with the higher id first.
        return sort.descending ? keyB < keyA : keyA < keyB;
    });
    EXPECT_EQ(namesOf(paged), namesOf(expected));
    // Fixed totals, because both lists come from the same store and could lack the same call and
    // still agree.
    const std::map<std::string, std::size_t> matches = {{"", 7}, {"555", 4}, {"12", 5}};
    EXPECT_EQ(paged.size(), matches.at(sort.number));
}

std::vector<SortCase> sortCases()
{
    std::vector<SortCase> cases;
    // Seven columns, two directions and three number filters make 42 cases.
    for (const SortColumn column :
         {SortColumn::Start, SortColumn::Port, SortColumn::Direction, SortColumn::CallingNumber,
          SortColumn::DialledNumber, SortColumn::Result, SortColumn::Duration}) {
        for (const bool descending : {true, false}) {
            cases.push_back({column, descending, {}});
            cases.push_back({column, descending, "555"});
            cases.push_back({column, descending, "12"});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Sorts, SortTest, ::testing::ValuesIn(sortCases()), byCaseName);

} // namespace
} // namespace calls
