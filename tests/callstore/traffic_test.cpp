// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "schema.h"
#include "sqlite.h"
#include "storefixture.h"

#include "callrecord/utctime.h"
#include "callstore/callstore.h"
#include "callstore/retention.h"
#include "e1/signalling/r2variants.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <random>

namespace {

using namespace calls;

// Calls of three trunks over three days, drawn from a seed: holds from none
// to two hours, over quarter hours and midnights, answered or cleared after
// any B signal, times to the microsecond; a few of board 2's in Mexico's
// variant, among Brazil's.
std::vector<std::pair<std::string, CallRecord>> randomCalls(std::uint32_t seed, int count)
{
    // The standard fixes this generator's sequence, so a seed that fails gives the same calls on
    // every platform.
    std::mt19937 draw(seed);
    // A number from 0 to bound - 1. Each use advances the generator, so adding, removing or
    // reordering draws changes all the calls that follow.
    const auto below = [&](int bound) { return static_cast<int>(draw() % bound); };
    const Time first = test::at("2026-03-01T00:00:00.000Z");
    // The first entry is a call that ended without any B signal.
    const std::array<std::optional<int>, 8> signals = {std::nullopt, 1, 2, 3, 4, 5, 7, 22};
    const std::array<std::optional<int>, 3> categories = {1, 8, std::nullopt};
    std::vector<std::pair<std::string, CallRecord>> made;
    for (int i = 0; i < count; ++i) {
        CallRecord call;
        call.board = 1 + below(2);
        call.channel = 1 + below(30);
        // Sixty ports to a board: channel 5 of board 2 is port 65.
        call.port = (call.board - 1) * 60 + call.channel;
        call.seizure = first + static_cast<Time>(draw() % (3ULL * 86400 * 1'000'000));
        // About one call in ten is held for whole seconds, up to just under two hours; the others
        // for less than ten minutes, to the millisecond. A hold of zero can be drawn.
        const Time held = below(10) == 0 ? seconds(below(7200)) : milliseconds(below(600'000));
        call.end = call.seizure + held;
        call.bSignal = signals[static_cast<std::size_t>(below(8))];
        call.category = categories[static_cast<std::size_t>(below(3))];
        // Answered a quarter into the hold and cleared a quarter to a half of it later, so always
        // before the end. A hold of 8 s is answered at 2 s and cleared between 4 and 6 s.
        if (below(2) == 0 && held > seconds(2)) {
            call.answer = call.seizure + held / 4;
            call.clear = *call.answer + held / (2 + below(3));
            // Numbered by the call, so no two calls share a recording. Unanswered calls have none.
            call.recording = "rec/" + std::to_string(i) + ".wav";
        }
        // The second draw is made for board 2 only, as && stops at the first false.
        if (call.board == 2 && below(4) == 0)
            call.variant = "mx";
        made.emplace_back(below(3) == 0 ? "Filial" : "Matriz", call);
    }
    return made;
}

// What the traffic tables hold, or a scan of the calls finds: each
// trunk's quarter hours by the variant of its calls (their peaks apart) and
// each trunk's peak by quarter hour, the greatest of its variants'.
struct Counted
{
    // Peaks are left at zero here, as they are compared by trunk below.
    std::map<TrafficPart, traffic::SlotSeries> counters;
    std::map<TrafficTrunk, std::map<traffic::Slot, int>> peaks;
};

// A trunk's peak is compared across its variants, so the peaks of the single variants are cleared.
// Taken by value, so that a caller can move its series in.
traffic::SlotSeries withoutPeaks(traffic::SlotSeries quarterHours)
{
    for (auto &entry : quarterHours)
        entry.second.peak = 0;
    return quarterHours;
}

// Counts every call anew, without the traffic tables, reading the calls page by page.
Counted scanned(const CallStore &store)
{
    std::map<TrafficPart, traffic::TrunkTraffic> parts;
    std::map<TrafficTrunk, traffic::TrunkTraffic> trunks;
    CallQuery query;
    query.limit = 500;
    for (;;) {
        const auto page = store.search(query);
        for (const StoredCall &stored : page) {
            // Each call is added twice: to its variant's part for the counters, and to the whole
            // trunk for the peak. The calls of two variants can overlap, so the trunk's peak
            // cannot be had from the separate parts.
            const TrafficTrunk trunk{stored.site, stored.call.board};
            parts[{trunk, stored.call.variant}].add(stored.call);
            trunks[trunk].add(stored.call);
        }
        // A page that is not full is the last. When the calls fill their pages exactly, as 1000
        // would at 500 a page, one more search comes back empty and ends the loop.
        if (static_cast<int>(page.size()) < query.limit)
            break;
        // Goes on after the last call seen. The page is full here, so it has a last call.
        query.after = pageKey(page.back(), query.sortBy);
    }
    Counted counted;
    // The parts' peaks are not settled, so they match the cleared ones of kept().
    for (auto &[part, traffic] : parts)
        counted.counters[part] = {traffic.quarterHours.begin(), traffic.quarterHours.end()};
    for (auto &[trunk, traffic] : trunks) {
        // Must come before the peaks are read, as they are worked out here once all the trunk's
        // calls are in.
        traffic.settlePeaks();
        for (const auto &[slot, quarterHour] : traffic.quarterHours)
            counted.peaks[trunk][slot] = quarterHour.peak;
    }
    return counted;
}

// Reads all that the traffic tables hold: a period wide enough for every call of these tests, with
// no choice of site or board.
Counted kept(const CallStore &store)
{
    Counted counted;
    for (TrunkSlots &trunk :
         store.traffic({0, test::at("2027-01-01T00:00:00.000Z"), std::nullopt, std::nullopt}))
        for (traffic::VariantSlots &part : trunk.variants) {
            // Has to run before the series is moved away below. A slot's peak starts at zero when
            // first named, then rises to the greatest of the variants' values.
            for (const auto &[slot, quarterHour] : part.quarterHours) {
                int &peak = counted.peaks[trunk.trunk][slot];
                peak = std::max(peak, quarterHour.peak);
            }
            counted.counters[{trunk.trunk, std::string(part.variant->name)}] =
                withoutPeaks(std::move(part.quarterHours));
        }
    return counted;
}

// The counters are compared entry by entry, so that a failure names the trunk, the variant and the
// quarter hour. The failed ASSERTs return from this function only, not from the test that called
// it.
void expectSame(const Counted &kept, const Counted &scanned)
{
    ASSERT_EQ(kept.counters.size(), scanned.counters.size());
    for (const auto &[part, quarterHours] : scanned.counters) {
        SCOPED_TRACE(part.trunk.site + " " + std::to_string(part.trunk.board) + " " + part.variant);
        // With as many parts on both sides, finding each scanned part here shows that the keys are
        // the same. A missing one makes at() throw, which fails the test.
        const traffic::SlotSeries &store = kept.counters.at(part);
        ASSERT_EQ(store.size(), quarterHours.size());
        for (std::size_t i = 0; i < quarterHours.size(); ++i) {
            EXPECT_EQ(store[i].first, quarterHours[i].first);
            EXPECT_EQ(store[i].second, quarterHours[i].second)
                << "quarter hour " << quarterHours[i].first;
        }
    }
    EXPECT_EQ(kept.peaks, scanned.peaks);
}

// The parameter is the seed of the TEST_P tests. The TEST_F tests on this fixture run once,
// without a parameter, so they must not call GetParam().
class Traffic : public ::testing::TestWithParam<std::uint32_t>
{
protected:
    test::TempFolder folder_;
    std::filesystem::path file_ = folder_ / "Chamadas.db";
};

// Calls added one by one and in transactions, some twice, then recordings
// removed by retention: the quarter hours kept are those a scan of the
// calls finds.
TEST_P(Traffic, KeptAsCallsAreAddedIsWhatAScanFinds)
{
    CallStore store(file_, CallStore::OpenMode::CreateIfMissing);
    const auto calls = randomCalls(GetParam(), 1500);
    // These 200 calls come again in the transaction below, where they must be recognised and not
    // counted a second time.
    for (std::size_t i = 0; i < 200; ++i)
        store.add(calls[i].first, calls[i].second);
    store.write([&] {
        for (const auto &[site, call] : calls)
            store.add(site, call);
    });
    // The limit is well above the 1500 calls, so one request lists all the recordings.
    const auto recordings = store.recordings(0, 10'000);
    ASSERT_FALSE(recordings.empty());
    // The sweep deletes real files, so each recording listed needs one on disk.
    for (const StoredRecording &recording : recordings)
        test::writeFile(folder_ / recording.path, "RIFF");
    // A limit of one day and none on size: recordings of calls from before 2 March are due for
    // removal.
    const SweepResult swept = sweepRecordings(store, folder_.path(), {1, std::nullopt},
                                              test::at("2026-03-03T00:00:00.000Z"),
                                              [](const std::string &) { return false; });
    EXPECT_GT(swept.files, 0);
    const Counted counted = kept(store);
    // Removing recordings must leave the figures alone, since the calls themselves stay.
    expectSame(counted, scanned(store));
    EXPECT_EQ(store.trafficTrunks().size(), counted.peaks.size());
    // Makes sure that the seed drew calls of both variants on one trunk; without them the split by
    // variant would go untested.
    EXPECT_TRUE(counted.counters.contains({{"Matriz", 2}, "mx"}));
}

INSTANTIATE_TEST_SUITE_P(Seeds, Traffic, ::testing::Values(1u, 2u, 3u), byNumber("Seed"));

// A store of version 4 builds its quarter hours once, from its calls, when
// it is opened, and tells how far it has come.
TEST_F(Traffic, OfAnOlderStoreIsBuiltFromItsCallsWhenOpened)
{
    // Brazil's, as every call a store of before the variants' column kept.
    auto calls = randomCalls(7, 800);
    for (auto &entry : calls)
        entry.second.variant = kBrazilVariant;
    test::makeOlderStore(file_, 4, calls);
    {
        // The same calls added in the usual way, so their figures are counted one call at a time
        // rather than built on opening.
        CallStore current(folder_ / "reference.db", CallStore::OpenMode::CreateIfMissing);
        current.write([&] {
            for (const auto &[site, call] : calls)
                current.add(site, call);
        });
    }
    std::vector<std::pair<std::int64_t, std::int64_t>> told;
    const CallStore store(
        file_, CallStore::OpenMode::MustExist, CallStore::kDefaultBusyTimeout,
        [&](std::int64_t done, std::int64_t total) { told.emplace_back(done, total); });
    // Stops the test here if nothing was told, as front() and back() need an entry.
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.front(), std::make_pair(std::int64_t{0}, std::int64_t{800}));
    EXPECT_EQ(told.back(), std::make_pair(std::int64_t{800}, std::int64_t{800}));
    // Checked twice: against the calls in the same file, and against the figures counted as the
    // calls were added.
    expectSame(kept(store), scanned(store));
    const CallStore reference(folder_ / "reference.db", CallStore::OpenMode::ReadOnly);
    expectSame(kept(store), kept(reference));
}

// A store of version 7 keeps the quarter hours it counted, as Brazil's,
// the variant of all its calls: they are not counted again.
TEST_F(Traffic, OfAVersion7StoreAreKeptAsBrazils)
{
    auto calls = randomCalls(11, 600);
    for (auto &entry : calls)
        entry.second.variant = kBrazilVariant;
    {
        // Supplies the figures to copy. Its write has committed by the time the other connection
        // reads them.
        CallStore reference(folder_ / "reference.db", CallStore::OpenMode::CreateIfMissing);
        reference.write([&] {
            for (const auto &[site, call] : calls)
                reference.add(site, call);
        });
        sql::Database db(file_, sql::Database::Open::ReadWriteCreate);
        // Only the first seven upgrades are applied, which leaves the file at version 7.
        schema::bringUpToDate(db, schema::upgrades().first(7), false);
        // Attached so that one connection can copy from file to file in plain SQL.
        db.execute(
            ("ATTACH DATABASE '" + (folder_ / "reference.db").string() + "' AS reference").c_str());
        // The columns are named where today's tables have more than those of version 7, such as
        // the variant; traffic_profiles is copied whole.
        db.execute(R"(
INSERT INTO calls (id, site, board, port, channel, direction, start, answer, "end", duration, ani,
                   ani_restricted, dnis, category, result, answered)
    SELECT id, site, board, port, channel, direction, start, answer, "end", duration, ani,
           ani_restricted, dnis, category, result, answered FROM reference.calls;
INSERT INTO traffic_trunks (site, board) SELECT site, board FROM reference.traffic_trunks;
INSERT INTO traffic (site, board, slot, peak, counters)
    SELECT site, board, slot, peak, counters FROM reference.traffic;
INSERT INTO traffic_profiles SELECT * FROM reference.traffic_profiles;
)");
    }
    bool built = false;
    // The callback is called only for a build, so a single call of it would show that the figures
    // were counted again.
    const CallStore store(file_, CallStore::OpenMode::MustExist, CallStore::kDefaultBusyTimeout,
                          [&](std::int64_t, std::int64_t) { built = true; });
    EXPECT_FALSE(built);
    const CallStore reference(folder_ / "reference.db", CallStore::OpenMode::ReadOnly);
    // Equal to the reference, the copied figures came through the upgrade unchanged; equal to the
    // scan, they still fit the calls.
    const Counted counted = kept(store);
    expectSame(counted, kept(reference));
    expectSame(counted, scanned(store));
    for (const auto &[part, quarterHours] : counted.counters)
        EXPECT_EQ(part.variant, "br");
}

// One site's captures of a Brazilian and a Chinese trunk, decoded as its
// board 0: the trunk's quarter hours of each variant are read in their own
// (B-5 is a free line in Brazil's, an unallocated number in China's), and
// its peak counts the calls of both held at once.
TEST_F(Traffic, OfATrunkInTwoVariantsReadsEachInItsOwn)
{
    CallStore store(file_, CallStore::OpenMode::CreateIfMissing);
    CallRecord brazilian =
        test::answeredCall("2026-03-02T10:10:00.000Z", 1, "1155501234", "2000", seconds(60));
    brazilian.board = 0;
    brazilian.port = 0;
    // Without an answer, the outcome of the call depends on its B signal.
    brazilian.answer.reset();
    brazilian.clear.reset();
    brazilian.bSignal = 5;
    // Copied after the changes above, so it has the same B signal and the same end. It starts 10 s
    // later on another channel, so the two calls overlap.
    CallRecord chinese = brazilian;
    chinese.channel = 2;
    chinese.seizure += seconds(10);
    chinese.variant = "cn";
    store.add("servidor-e1", brazilian);
    store.add("servidor-e1", chinese);
    // A trunk is a site and a board, so two variants still make one trunk.
    EXPECT_EQ(store.trafficTrunks(), (std::vector<TrafficTrunk>{{"servidor-e1", 0}}));
    const auto trunks = store.traffic(
        {test::at("2026-03-02T10:00:00.000Z"), test::at("2026-03-02T10:15:00.000Z"), {}, {}});
    ASSERT_EQ(trunks.size(), 1u);
    ASSERT_EQ(trunks[0].variants.size(), 2u);
    EXPECT_EQ(trunks[0].variants[0].variant, &e1::kBrazil);
    EXPECT_EQ(trunks[0].variants[1].variant, &e1::kChina);
    // The series of both variants are put together for one period, which gives one set of figures.
    const auto figures = traffic::figuresOf(
        trunks[0].series(),
        {{test::at("2026-03-02T10:00:00.000Z"), test::at("2026-03-02T10:15:00.000Z")}}, 30);
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_EQ(figures[0].seizures, 2);
    EXPECT_EQ(figures[0].outcomes[traffic::Outcome::NoAnswer], 1);
    EXPECT_EQ(figures[0].outcomes[traffic::Outcome::Unallocated], 1);
    // Both calls are held from 10:10:10 on. The greater of the two variants' own peaks would be
    // only 1.
    EXPECT_EQ(figures[0].peak, 2);
}

TEST_F(Traffic, ReadsOnlyTheQuarterHoursAsked)
{
    CallStore store(file_, CallStore::OpenMode::CreateIfMissing);
    // 1500 s are 25 minutes: begun at 10:10, the call reaches past 10:30 and touches three quarter
    // hours, of which the one from 10:15 is asked for.
    CallRecord call =
        test::answeredCall("2026-03-02T10:10:00.000Z", 1, "1155501234", "2000", seconds(1500));
    store.add("Matriz", call);
    // A second trunk with the same times, which the choice of site and board has to leave out.
    call.board = 2;
    store.add("Filial", call);
    const auto one = store.traffic(
        {test::at("2026-03-02T10:15:00.000Z"), test::at("2026-03-02T10:30:00.000Z"), "Matriz", 1});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].trunk, (TrafficTrunk{"Matriz", 1}));
    ASSERT_EQ(one[0].variants.size(), 1u);
    EXPECT_EQ(one[0].variants[0].variant, &e1::kBrazil);
    const traffic::SlotSeries &quarterHours = one[0].variants[0].quarterHours;
    ASSERT_EQ(quarterHours.size(), 1u);
    EXPECT_EQ(traffic::slotStart(quarterHours[0].first), test::at("2026-03-02T10:15:00.000Z"));
    // The board alone can be chosen: only Filial's call is on board 2.
    EXPECT_EQ(store.traffic({0, test::at("2027-01-01T00:00:00.000Z"), std::nullopt, 2}).size(), 1u);
}

// A variant this e1logger does not know cannot read its quarter hours: it
// is said, not guessed.
TEST_F(Traffic, OfAVariantOfNoKnownNameIsAStoreError)
{
    {
        CallStore store(file_, CallStore::OpenMode::CreateIfMissing);
        store.add("Matriz",
                  test::answeredCall("2026-03-02T10:10:00.000Z", 1, "1155501234", "2000"));
        // A connection beside the store's own, which changes the rows directly. The variant is
        // renamed in both tables, so that the trunk and its quarter hours still agree.
        sql::Database db(file_, sql::Database::Open::ReadWrite);
        db.execute("UPDATE traffic_trunks SET variant = 'pt'");
        db.execute("UPDATE traffic SET variant = 'pt'");
    }
    const CallStore store(file_, CallStore::OpenMode::ReadOnly);
    // Written out rather than as EXPECT_THROW, because the error's reason is checked as well. FAIL
    // is reached only if the read succeeds.
    try {
        store.traffic({0, test::at("2027-01-01T00:00:00.000Z"), std::nullopt, std::nullopt});
        FAIL() << "read";
    } catch (const StoreError &error) {
        EXPECT_EQ(error.reason(),
                  "the store's traffic names the R2 variant pt, which this e1logger does not know");
        // The file itself is sound, and the error has to tell that apart from damage.
        EXPECT_FALSE(error.damaged());
    }
}

TEST_F(Traffic, DamagedInTheFileIsAStoreError)
{
    {
        CallStore store(file_, CallStore::OpenMode::CreateIfMissing);
        store.add("Matriz",
                  test::answeredCall("2026-03-02T10:10:00.000Z", 1, "1155501234", "2000"));
        sql::Database db(file_, sql::Database::Open::ReadWrite);
        // Replaces the counters of each quarter hour with two bytes that do not make up a valid
        // set.
        db.execute("UPDATE traffic SET counters = x'7f01'");
    }
    // Opening does not read the counters, so it succeeds; the error comes when the traffic is
    // asked for.
    const CallStore store(file_, CallStore::OpenMode::ReadOnly);
    EXPECT_THROW(
        store.traffic({0, test::at("2027-01-01T00:00:00.000Z"), std::nullopt, std::nullopt}),
        StoreError);
}

// A build's reports, as the store makes them (the start, every 100 000
// calls, the end), and those passed on in tenths.
struct TenthsCase
{
    const char *name;
    std::vector<std::pair<std::int64_t, std::int64_t>> reported;
    std::vector<std::pair<std::int64_t, std::int64_t>> passed;
};

// Listed by its name rather than its reports.
void PrintTo(const TenthsCase &c, std::ostream *out)
{
    *out << c.name;
}

// The reports of a build in steps: 10,000,000 calls by 100,000 give 100 reports from 0 to
// 9,900,000, then the end. The end is added once, after the loop, so it is exact even when the
// step does not divide the total. A total of zero gives only the end.
std::vector<std::pair<std::int64_t, std::int64_t>> reportsOf(std::int64_t total, std::int64_t step)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> reports;
    for (std::int64_t done = 0; done < total; done += step)
        reports.emplace_back(done, total);
    reports.emplace_back(total, total);
    return reports;
}

class UpgradeProgressInTenths : public ::testing::TestWithParam<TenthsCase>
{
};

TEST_P(UpgradeProgressInTenths, PassesTheStartEachTenthAndTheEnd)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> passed;
    // One object takes all the reports of a case, since what it passes on depends on what it has
    // passed before.
    const UpgradeProgress progress =
        inTenths([&](std::int64_t done, std::int64_t total) { passed.emplace_back(done, total); });
    for (const auto &[done, total] : GetParam().reported)
        progress(done, total);
    EXPECT_EQ(passed, GetParam().passed);
}

// Ten million calls turn 101 reports into 11. With 200,000 calls each report is already half the
// work, so all pass but the repeated end. When the count falls back to 0 after a failure, the
// start and the tenths are told again, though they were told before. A store without calls reports
// 0 of 0 twice, and one is passed.
INSTANTIATE_TEST_SUITE_P(
    Builds, UpgradeProgressInTenths,
    ::testing::Values(
        TenthsCase{"TenMillionCalls", reportsOf(10'000'000, 100'000),
                   reportsOf(10'000'000, 1'000'000)},
        TenthsCase{"TheEndToldTwice",
                   {{0, 200'000}, {100'000, 200'000}, {200'000, 200'000}, {200'000, 200'000}},
                   {{0, 200'000}, {100'000, 200'000}, {200'000, 200'000}}},
        TenthsCase{"FewerCallsThanAReport", {{0, 250}, {250, 250}}, {{0, 250}, {250, 250}}},
        TenthsCase{"BegunAgainAfterAFailure",
                   {{0, 1'000'000},
                    {100'000, 1'000'000},
                    {200'000, 1'000'000},
                    {0, 1'000'000},
                    {100'000, 1'000'000},
                    {1'000'000, 1'000'000}},
                   {{0, 1'000'000},
                    {100'000, 1'000'000},
                    {200'000, 1'000'000},
                    {0, 1'000'000},
                    {100'000, 1'000'000},
                    {1'000'000, 1'000'000}}},
        TenthsCase{"NoCalls", {{0, 0}, {0, 0}}, {{0, 0}}}),
    byName);

} // namespace
