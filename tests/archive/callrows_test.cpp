// SPDX-License-Identifier: Apache-2.0
#include "archive/callrows.h"

#include "archive/accounts.h"
#include "everycolumn.h"
#include "samplecalls.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

namespace {

using archive::ArchivedCall;
using archive::CallSearch;
using calls::Direction;

// Runs the archive's storing, re-sending and searching of calls against a real PostgreSQL
// database. The database is a member of the fixture, so each test has one of its own, with the
// sites Recife and Natal added before the test's body runs. Tests build calls, store them under a
// site's name and look at what a later search returns. Storing, searching and counting each take a
// transaction of their own, so what is read back has passed through the database.
class CallRows : public ::testing::Test
{
protected:
    // The plain auto returns the work's result by value, so rows are turned into plain values
    // inside the work, as count() does with its int.
    template <typename Work> auto transact(Work &&work)
    {
        return database_.archive().transact(std::forward<Work>(work));
    }
    // Most tests store under these two names without adding a site themselves; a test that needs
    // another name adds it first.
    void SetUp() override
    {
        transact([](pqxx::work &work) {
            archive::addSite(work, "Recife");
            archive::addSite(work, "Natal");
        });
    }
    void store(const std::string &site, const std::vector<calls::StoredCall> &sent)
    {
        transact([&](pqxx::work &work) { archive::storeCalls(work, site, sent); });
    }
    std::vector<ArchivedCall> search(const CallSearch &search)
    {
        return transact([&](pqxx::work &work) { return archive::searchCalls(work, search); });
    }
    // Counts the whole table, whatever the site, so a duplicate row shows here even if no search
    // were to return it.
    int count()
    {
        return transact([](pqxx::work &work) {
            return work.exec("SELECT count(*) FROM calls")[0][0].as<int>();
        });
    }

    TestDatabase database_;
};

TEST_F(CallRows, ACallReadsBackAsItWasSent)
{
    calls::StoredCall sent = sampleCall("2026-12-14T09:31:05.120Z", "8133334444", "8132221111");
    // A SHA-256 is 32 bytes, hence 64 hex digits.
    sent.recordingSha256 = std::string(64, 'a');
    sent.call.callingNumberRestricted = true;
    sent.call.meteringPulses = 4;
    store("Recife", {sent});
    const auto found = search({});
    ASSERT_EQ(found.size(), 1u);
    const calls::StoredCall &read = found[0].stored;
    EXPECT_GT(found[0].archiveId, 0);
    // Sending a hash does not by itself mean the archive holds the recording; markRecordingKept is
    // what sets that.
    EXPECT_FALSE(found[0].recordingKept);
    EXPECT_EQ(read.id, sent.id);
    EXPECT_EQ(read.site, "Recife");
    EXPECT_EQ(read.call.seizure, sent.call.seizure);
    EXPECT_EQ(read.call.answer, sent.call.answer);
    EXPECT_EQ(read.call.clear, sent.call.clear);
    EXPECT_EQ(read.call.end, sent.call.end);
    EXPECT_EQ(read.call.callingNumber, "8133334444");
    EXPECT_TRUE(read.call.callingNumberRestricted);
    EXPECT_EQ(read.call.dialledNumber, "8132221111");
    EXPECT_EQ(read.call.category, 1);
    EXPECT_EQ(read.call.bSignal, 1);
    EXPECT_EQ(read.call.recording, sent.call.recording);
    EXPECT_EQ(read.recordingSha256, sent.recordingSha256);
    EXPECT_EQ(read.call.meteringPulses, 4);
}

TEST_F(CallRows, EveryColumnOfACallReadsBackAsItWasSent)
{
    const calls::StoredCall sent = calls::test::callOfEveryColumn();
    // Every column of the sample must differ from a default call. A column lost on the way would
    // otherwise read back as its default and look right.
    ASSERT_EQ(calls::test::columnsAlike(sent, calls::StoredCall()), std::vector<std::string>());
    store(sent.site, {sent});
    // Looked up by the site's name and the id within that site, not by the archive's own id.
    const auto read =
        transact([&](pqxx::work &work) { return archive::callOfSite(work, sent.site, sent.id); });
    ASSERT_TRUE(read);
    EXPECT_EQ(calls::test::columnsChanged(sent, read->stored), std::vector<std::string>());
}

// A call sent again takes what a site changes after sending it, and nothing
// else.
TEST_F(CallRows, ACallSentAgainChangesOnlyWhatASiteChangesAfterSending)
{
    const calls::StoredCall first = calls::test::callOfEveryColumn();
    const calls::StoredCall again = calls::test::callOfEveryColumn(true);
    // The two versions must share the id and the site, or they would be two calls, and differ in
    // every other column, or the loop below could not tell which version a stored value came from.
    ASSERT_EQ(calls::test::columnsAlike(first, again), (std::vector<std::string>{"id", "site"}));
    store(first.site, {first});
    store(first.site, {again});
    const auto read =
        transact([&](pqxx::work &work) { return archive::callOfSite(work, first.site, first.id); });
    ASSERT_TRUE(read);
    for (const calls::Column &column : calls::kColumns) {
        if (!calls::isCallColumn(column))
            continue;
        // The column's own flag decides which version is expected, so a column added to kColumns
        // is checked here without a change to the test.
        const calls::StoredCall &expected = column.changesAfterSending ? again : first;
        EXPECT_EQ(calls::test::valueText(column.get(read->stored)),
                  calls::test::valueText(column.get(expected)))
            << column.name;
    }
}

TEST_F(CallRows, ACallSentTwiceIsStoredOnce)
{
    const auto sent = sampleCall("2026-12-14T09:31:05Z", "8133334444", "8132221111");
    store("Recife", {sent});
    // Covers a repeat within one batch as well as across batches: three copies are sent in all and
    // one row remains.
    store("Recife", {sent, sent});
    EXPECT_EQ(count(), 1);
}

// Two sites' stores may give the same id to different calls.
TEST_F(CallRows, TheSameIdFromTwoSitesIsTwoCalls)
{
    // Both sites send the very same call, so only the site's name can keep the two rows apart.
    const auto sent = sampleCall("2026-12-14T09:31:05Z", "8133334444", "8132221111");
    store("Recife", {sent});
    store("Natal", {sent});
    EXPECT_EQ(count(), 2);
}

TEST_F(CallRows, ACallSentAgainTakesItsLaterHashAndRetentionMark)
{
    auto sent = sampleCall("2026-12-14T09:31:05Z", "8133334444", "8132221111");
    store("Recife", {sent});
    sent.recordingSha256 = std::string(64, 'b');
    sent.recordingRemoved = *calls::parseUtc("2026-12-20T00:00:00Z");
    // A change that must be ignored: the search below still finds the number first sent, while the
    // hash and the mark are the later ones.
    sent.call.dialledNumber = "changed";
    store("Recife", {sent});
    const auto found = search({});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].stored.recordingSha256, sent.recordingSha256);
    EXPECT_EQ(found[0].stored.recordingRemoved, sent.recordingRemoved);
    EXPECT_EQ(found[0].stored.call.dialledNumber, "8132221111");
}

TEST_F(CallRows, TheHashOfARecordingTheArchiveHoldsStays)
{
    auto sent = sampleCall("2026-12-14T09:31:05Z", "8133334444", "8132221111");
    sent.recordingSha256 = std::string(64, 'a');
    store("Recife", {sent});
    // at() throws on an empty result, so a call that was not stored fails the test instead of
    // being read past the end.
    const auto archiveId = search({}).at(0).archiveId;
    // The hash given equals the stored one, so the mark is set. From here on the stored hash
    // describes a file the archive has.
    EXPECT_TRUE(transact([&](pqxx::work &work) {
        return archive::markRecordingKept(work, archiveId, std::string(64, 'a'));
    }));
    sent.recordingSha256 = std::string(64, 'b');
    // The same re-sending replaces the hash of a call whose recording is not kept; here it must
    // leave both the hash and the mark alone.
    store("Recife", {sent});
    EXPECT_EQ(search({}).at(0).stored.recordingSha256, std::string(64, 'a'));
    EXPECT_TRUE(search({}).at(0).recordingKept);
}

// A recording checked against the hash the call had is not marked kept once
// the site has sent the call again with another hash.
TEST_F(CallRows, ARecordingIsMarkedKeptOnlyUnderTheHashItWasCheckedAgainst)
{
    auto sent = sampleCall("2026-12-14T09:31:05Z", "8133334444", "8132221111");
    sent.recordingSha256 = std::string(64, 'a');
    store("Recife", {sent});
    const auto archiveId = search({}).at(0).archiveId;
    sent.recordingSha256 = std::string(64, 'b');
    store("Recife", {sent});
    // The row now has the hash of b's, so marking it under the hash of a's must change nothing and
    // say so by returning false.
    EXPECT_FALSE(transact([&](pqxx::work &work) {
        return archive::markRecordingKept(work, archiveId, std::string(64, 'a'));
    }));
    EXPECT_FALSE(search({}).at(0).recordingKept);
}

// What is in a number or a site's name is data, never SQL or a pattern.
TEST_F(CallRows, NumbersAndSiteNamesAreTakenAsTheyAre)
{
    // The quote and the bracket would end a literal and a statement if the text were pasted into
    // SQL.
    const std::string hostile = "1'); DROP TABLE calls; --";
    transact([&](pqxx::work &work) { archive::addSite(work, hostile); });
    store(hostile, {sampleCall("2026-12-14T09:31:05Z", hostile, "50%_\\")});
    // A decoy for the parts below: taken as a LIKE pattern, 50% would also match 5099, and %_
    // would match any number that is not empty.
    store("Recife", {sampleCall("2026-12-14T09:32:05Z", "5099", "5_1")});
    CallSearch bySite;
    bySite.site = hostile;
    ASSERT_EQ(search(bySite).size(), 1u);
    EXPECT_EQ(search(bySite)[0].stored.call.callingNumber, hostile);
    for (const char *part : {"50%", "_\\", "%_"}) {
        CallSearch byNumber;
        byNumber.number = part;
        const auto found = search(byNumber);
        ASSERT_EQ(found.size(), 1u) << part;
        EXPECT_EQ(found[0].stored.site, hostile) << part;
    }
    // The table is still there and holds both calls.
    EXPECT_EQ(count(), 2);
}

CallSearch numberPart(const char *part)
{
    CallSearch search;
    search.number = part;
    return search;
}

// The index is asked for a few of a part's trigrams only: a call that has
// every trigram of the part, but not the part, is not found.
TEST_F(CallRows, APartIsFoundWholeNotByItsTrigrams)
{
    // The part 12345678 has the trigrams 123, 234, 345, 456, 567 and 678. The first call has the
    // first five in its calling number and 678 in its dialled one, yet neither number contains the
    // part; only the second call does.
    store("Recife", {sampleCall("2026-12-14T09:00:00Z", "1234567", "4567800"),
                     sampleCall("2026-12-14T09:01:00Z", "81", "12345678")});
    for (const char *part : {"12345678", "2345678"}) {
        const auto found = search(numberPart(part));
        ASSERT_EQ(found.size(), 1u) << part;
        EXPECT_EQ(found[0].stored.call.dialledNumber, "12345678") << part;
    }
    // Found in the first call's calling number and in the second's dialled number, so both calls
    // match.
    EXPECT_EQ(search(numberPart("1234567")).size(), 2u);
    EXPECT_TRUE(search(numberPart("9012345")).empty());
}

struct SearchCase
{
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char *name;
    CallSearch search;
    // The dialled numbers found, newest first.
    std::vector<std::string> found;
};

// The expected lists belong to the four calls that FindTheMatchingCallsNewestFirst stores: d1 at
// 09:00 and d3 at 10:30 from Recife, d2 at 09:30 and d4 at 11:00 from Natal. A change there needs
// a change here.
std::vector<SearchCase> searchCases()
{
    std::vector<SearchCase> cases;
    cases.push_back({"Everything", {}, {"d4", "d3", "d2", "d1"}});
    cases.push_back({"CallingNumberPart", numberPart("3344"), {"d3", "d1"}});
    cases.push_back({"DialledNumberPart", numberPart("d2"), {"d2"}});
    cases.push_back({"NoMatch", numberPart("999"), {}});
    CallSearch from;
    from.from = *calls::parseUtc("2026-12-14T10:00:00Z");
    cases.push_back({"From", from, {"d4", "d3"}});
    CallSearch range = from;
    // d4 starts at exactly 11:00 and is not expected, so the end of a range is exclusive.
    range.to = *calls::parseUtc("2026-12-14T11:00:00Z");
    cases.push_back({"FromTo", range, {"d3"}});
    CallSearch site;
    site.site = "Natal";
    cases.push_back({"Site", site, {"d4", "d2"}});
    CallSearch outgoing;
    outgoing.direction = Direction::Outgoing;
    cases.push_back({"Outgoing", outgoing, {"d4"}});
    CallSearch unanswered;
    // False is a filter of its own, unlike leaving the field unset, which finds answered and
    // unanswered calls alike, as in Everything.
    unanswered.answered = false;
    cases.push_back({"Unanswered", unanswered, {"d2"}});
    CallSearch answered;
    answered.answered = true;
    // Two filters must hold together: d1, d3 and d4 were answered, and the site then leaves out
    // d4.
    answered.site = "Recife";
    cases.push_back({"AnsweredAtRecife", answered, {"d3", "d1"}});
    CallSearch limit;
    limit.limit = 2;
    cases.push_back({"Limit", limit, {"d4", "d3"}});
    return cases;
}

class CallSearches : public CallRows, public ::testing::WithParamInterface<SearchCase>
{
};

TEST_P(CallSearches, FindTheMatchingCallsNewestFirst)
{
    // Stored in the order d1, d3, d2, d4, which is not the order of their times, so newest first
    // cannot come from the order of storing.
    store("Recife", {sampleCall("2026-12-14T09:00:00Z", "8133445566", "d1"),
                     sampleCall("2026-12-14T10:30:00Z", "8133445577", "d3")});
    store("Natal",
          {sampleCall("2026-12-14T09:30:00Z", "8411112222", "d2", false),
           sampleCall("2026-12-14T11:00:00Z", "8411113333", "d4", true, Direction::Outgoing)});
    std::vector<std::string> found;
    for (const ArchivedCall &call : search(GetParam().search))
        found.push_back(call.stored.call.dialledNumber);
    EXPECT_EQ(found, GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(Filters, CallSearches, ::testing::ValuesIn(searchCases()),
                         [](const auto &info) { return std::string(info.param.name); });

// Calls of one millisecond from two sites share the id; the archive's id
// orders them, so no page repeats or skips one.
TEST_F(CallRows, PagesFollowEachOtherWithoutGapsOrRepeats)
{
    std::vector<calls::StoredCall> recife;
    std::vector<calls::StoredCall> natal;
    // Minutes 10 to 29 have two digits, so the time needs no padding. They give 20 pairs of calls,
    // 40 in all, each pair sharing its start and id.
    for (int minute = 10; minute < 30; ++minute) {
        const std::string start = "2026-12-14T09:" + std::to_string(minute) + ":00Z";
        recife.push_back(sampleCall(start, "81", "r" + std::to_string(minute)));
        natal.push_back(sampleCall(start, "84", "n" + std::to_string(minute)));
    }
    store("Recife", recife);
    store("Natal", natal);
    std::vector<std::int64_t> seen;
    CallSearch page;
    // An odd size makes pages end in the middle of a pair: the first holds three pairs and one
    // call of the fourth. The 40 calls come as five pages of 7 and one of 5.
    page.limit = 7;
    for (;;) {
        const auto found = search(page);
        for (const ArchivedCall &call : found)
            seen.push_back(call.archiveId);
        // A short page is the last. It also ends the loop on an empty page, before back() would be
        // called on it.
        if (static_cast<int>(found.size()) < page.limit)
            break;
        // The next page goes on after this call in the search's order, which goes by the call's id
        // first and by the archive's id within a pair.
        page.before = found.back().archiveId;
    }
    ASSERT_EQ(seen.size(), 40u);
    CallSearch everything;
    // More than the 40 calls stored, so one search returns them all to compare the pages with.
    everything.limit = 100;
    const auto all = search(everything);
    std::vector<std::int64_t> expected;
    for (const ArchivedCall &call : all)
        expected.push_back(call.archiveId);
    EXPECT_EQ(seen, expected);
    // Equal ids are allowed because the two calls of a pair share theirs.
    for (std::size_t i = 1; i < all.size(); ++i)
        EXPECT_GE(all[i - 1].stored.id, all[i].stored.id);
}

} // namespace
