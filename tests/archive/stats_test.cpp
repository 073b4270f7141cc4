// SPDX-License-Identifier: Apache-2.0
#include "samplecalls.h"
#include "serverfixture.h"
#include "testdatabase.h"

#include "archive/callrows.h"
#include "archive/schema.h"
#include "archive/trafficrows.h"
#include "e1/signalling/r2variants.h"
#include "trafficstats/slotcoding.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

namespace {

using nlohmann::json;

// Checks the traffic figures at two levels. The tests on this fixture send calls as sites do and
// read the figures back from /api/stats as a signed-in viewer, so they cover the counting, the
// grouping and the rights together. The ArchiveTraffic tests work on the database without a
// server: they bring the schema up in steps, put in calls or counters, and compare the quarter
// hours kept with ones reached by another way. Those comparisons hold counters and peaks per
// trunk, variant and quarter hour, so a difference shows before any rounding into figures.
class Stats : public ServerFixture
{
protected:
    // Asks as whoever viewer_ is at the time. Without an answer it returns a null json, so that
    // the test fails on its own checks instead of reading a missing response; with a wrong status,
    // the body is printed, as it says why.
    json stats(const std::string &query, int status = 200)
    {
        const auto answer = client().Get("/api/stats?" + query, viewer_);
        EXPECT_TRUE(answer);
        if (!answer)
            return {};
        EXPECT_EQ(answer->status, status) << answer->body;
        return json::parse(answer->body);
    }

    void SetUp() override
    {
        // The base comes first: signing in needs its server running.
        ServerFixture::SetUp();
        viewer_ = signIn("vera", archive::Role::Viewer);
    }

    // A test may replace it to ask as another user.
    httplib::Headers viewer_;
};

// Recife's board 1: a call answered at 09:31:05 (12.345 s of talk, 18.345 s
// held) and one cleared after B-3 (number changed, 20 s held); Natal's board
// 2, one answered at 10:00.
TEST_F(Stats, AreTheFiguresOfTheCallsSitesSent)
{
    const auto recife = addSite("Recife");
    const auto natal = addSite("Natal");
    auto other = sampleCall("2026-12-14T10:00:00Z", "8133334444", "2000");
    // The call is Natal's in the first request's terms too: it must fall out of site=Recife and of
    // trunk=1.
    other.call.board = 2;
    ASSERT_EQ(sendCalls(recife, {sampleCall("2026-12-14T09:31:05Z", "8133334444", "2000"),
                                 sampleCall("2026-12-14T09:40:00Z", "8133334444", "2001", false)})
                  ->status,
              200);
    ASSERT_EQ(sendCalls(natal, {other})->status, 200);

    const json hours = stats("from=2026-12-14&to=2026-12-15&by=hour&tz=UTC&site=Recife&trunk=1");
    // An hour without calls has its period as well, so the index is the hour of the day.
    ASSERT_EQ(hours["periods"].size(), 24u);
    const json &nine = hours["periods"][9];
    EXPECT_EQ(nine["period"], "2026-12-14T09:00:00.000Z");
    EXPECT_EQ(nine["site"], "Recife");
    EXPECT_EQ(nine["trunk"], 1);
    EXPECT_EQ(nine["seizures"], 2);
    EXPECT_EQ(nine["answered"], 1);
    // One of two seizures was answered. The number changed counts against the network's
    // effectiveness too, so ner is also 1/2.
    EXPECT_EQ(nine["asr"], 0.5);
    EXPECT_EQ(nine["ner"], 0.5);
    // 12.345 s of talk, given to a tenth. The erlangs are the time held over the hour: (18.345 +
    // 20) / 3600 = 0.01065, given as 0.011.
    EXPECT_EQ(nine["acd"], 12.3);
    EXPECT_EQ(nine["erlangs"], 0.011);
    EXPECT_EQ(nine["other_b"], 1);
    // The first call is over at about 09:31:23, long before the second starts at 09:40, so the two
    // are never held at once.
    EXPECT_EQ(nine["peak"], 1);
    EXPECT_EQ(nine["busy_hour"], "2026-12-14T09:00:00.000Z");
    // Natal's call at 10:00 is left out by the site asked for. A ratio over no seizures is null,
    // not 0, which would read as a bad hour.
    EXPECT_EQ(hours["periods"][10]["seizures"], 0);
    EXPECT_TRUE(hours["periods"][10]["asr"].is_null());

    const json all = stats("from=2026-12-14&to=2026-12-15&tz=UTC&group=all");
    ASSERT_EQ(all["periods"].size(), 1u);
    EXPECT_TRUE(all["periods"][0]["site"].is_null());
    EXPECT_TRUE(all["periods"][0]["trunk"].is_null());
    // Peaks of separate trunks need not fall at the same moment, so a sum over trunks gives none.
    // The channels do add up: two trunks of 30.
    EXPECT_TRUE(all["periods"][0]["peak"].is_null());
    EXPECT_EQ(all["periods"][0]["seizures"], 3);
    EXPECT_EQ(all["periods"][0]["channels"], 60);

    const json sites = stats("from=2026-12-14&to=2026-12-15&tz=UTC&group=site");
    ASSERT_EQ(sites["periods"].size(), 2u);
    // The sites come in the order of their names, not in the order they were added or sent.
    EXPECT_EQ(sites["periods"][0]["site"], "Natal");
    EXPECT_EQ(sites["periods"][1]["seizures"], 2);

    // São Paulo is UTC−3: its 14 December holds the three calls, its hours
    // begin at 03:00 UTC.
    const json local = stats("from=2026-12-14&to=2026-12-15&by=hour&tz=America/Sao_Paulo");
    EXPECT_EQ(local["periods"][0]["period"], "2026-12-14T03:00:00.000Z");
}

// Each trunk's figures are read in the variant of its calls, and summed
// as outcomes: Recife's Chinese B-5 is an unallocated number, Natal's
// Brazilian B-5 a free line that rang unanswered.
TEST_F(Stats, ReadEachTrunkInTheVariantOfItsCalls)
{
    const auto recife = addSite("Recife");
    const auto natal = addSite("Natal");
    auto chinese = sampleCall("2026-12-14T09:00:00Z", "8133334444", "2000", false);
    chinese.call.bSignal = 5;
    chinese.call.variant = "cn";
    // A copy, so both calls have the same id; sent by two sites they are still two calls, as the
    // two seizures below show.
    auto brazilian = chinese;
    brazilian.call.variant = "br";
    ASSERT_EQ(sendCalls(recife, {chinese})->status, 200);
    ASSERT_EQ(sendCalls(natal, {brazilian})->status, 200);

    const json trunks = stats("from=2026-12-14&tz=UTC");
    ASSERT_EQ(trunks["periods"].size(), 2u);
    EXPECT_EQ(trunks["periods"][0]["site"], "Natal");
    EXPECT_EQ(trunks["periods"][0]["no_answer"], 1);
    EXPECT_EQ(trunks["periods"][0]["unallocated"], 0);
    EXPECT_EQ(trunks["periods"][1]["site"], "Recife");
    EXPECT_EQ(trunks["periods"][1]["no_answer"], 0);
    EXPECT_EQ(trunks["periods"][1]["unallocated"], 1);

    const json all = stats("from=2026-12-14&tz=UTC&group=all");
    ASSERT_EQ(all["periods"].size(), 1u);
    EXPECT_EQ(all["periods"][0]["seizures"], 2);
    EXPECT_EQ(all["periods"][0]["no_answer"], 1);
    EXPECT_EQ(all["periods"][0]["unallocated"], 1);
    // The call that rang unanswered did reach its line and counts as effective; the unallocated
    // number does not: 1 of 2.
    EXPECT_EQ(all["periods"][0]["ner"], 0.5);
}

// A viewer limited to a site sees, and sums, only its trunks.
TEST_F(Stats, OfASiteLimitedViewerAreOnlyItsSites)
{
    const auto recife = addSite("Recife");
    const auto natal = addSite("Natal");
    ASSERT_EQ(sendCalls(recife, {sampleCall("2026-12-14T09:31:05Z", "8133334444", "2000")})->status,
              200);
    ASSERT_EQ(sendCalls(natal, {sampleCall("2026-12-14T10:00:00Z", "8144445555", "2001")})->status,
              200);
    // Signed in anew with a list of sites, in place of the viewer of set-up, who has no such
    // limit.
    viewer_ = signIn("rita", archive::Role::Viewer, {"Natal"});

    const json all = stats("from=2026-12-14&to=2026-12-15&tz=UTC&group=all");
    ASSERT_EQ(all["periods"].size(), 1u);
    EXPECT_EQ(all["periods"][0]["seizures"], 1);
    const json recifes = stats("from=2026-12-14&to=2026-12-15&tz=UTC&site=Recife");
    // Asking for a site outside the list is not an error: the status is 200, with no periods.
    EXPECT_TRUE(recifes["periods"].empty()) << recifes.dump();
    const json natals = stats("from=2026-12-14&to=2026-12-15&tz=UTC&site=Natal");
    ASSERT_EQ(natals["periods"].size(), 1u);
    EXPECT_EQ(natals["periods"][0]["site"], "Natal");
}

// A batch sent twice is counted once.
TEST_F(Stats, CountACallSentAgainOnce)
{
    const auto site = addSite("Recife");
    const std::vector<calls::StoredCall> batch = {
        sampleCall("2026-12-14T09:31:05Z", "8133334444", "2000")};
    ASSERT_EQ(sendCalls(site, batch)->status, 200);
    ASSERT_EQ(sendCalls(site, batch)->status, 200);
    EXPECT_EQ(stats("from=2026-12-14&tz=UTC")["periods"][0]["seizures"], 1);
}

// One refused query. The name becomes part of the test's name, so it must be unique and of letters
// and digits; the error is a part of the message expected, not its whole text.
struct BadQuery
{
    const char *name;
    const char *query;
    const char *error;
};

// GoogleTest finds this by the parameter's type, so it must stay in the namespace of BadQuery;
// without it the parameter would be printed as raw bytes.
void PrintTo(const BadQuery &bad, std::ostream *out)
{
    *out << bad.name;
}

// Takes the server and the viewer from Stats and adds the query as parameter.
class StatsRefused : public Stats, public ::testing::WithParamInterface<BadQuery>
{
};

TEST_P(StatsRefused, SayWhy)
{
    const json answer = stats(GetParam().query, 400);
    // An answer without the member gives an empty text, in which no expected error is found, so it
    // fails as well.
    EXPECT_NE(answer.value("error", "").find(GetParam().error), std::string::npos) << answer;
}

// The last row is over the limit by far: 2000 to 2026 is 9497 days of 96 quarter hours, 911712
// periods. The other rows are each wrong in one parameter.
INSTANTIATE_TEST_SUITE_P(
    Table, StatsRefused,
    ::testing::Values(BadQuery{"ByMonth", "by=month", "by is 15min, hour, day or week"},
                      BadQuery{"AZoneOfNowhere", "tz=Mars/Olympus", "tz is a time zone"},
                      BadQuery{"ATrunkThatIsNoNumber", "trunk=one", "trunk is a board's number"},
                      BadQuery{"ALocalTime", "from=2026-12-14T09:00", "from is a UTC time"},
                      BadQuery{"AnUnknownGrouping", "group=country", "group is trunk, site or all"},
                      BadQuery{"TooManyPeriods", "from=2000-01-01&to=2026-01-01&by=15min",
                               "more than 100000 periods"}),
    [](const auto &info) { return std::string(info.param.name); });

// Kept as the sites' batches are stored, or built once by the upgrade of an
// archive older than them: the same quarter hours a scan of the calls finds.
TEST(ArchiveTraffic, BuiltByTheUpgradeIsWhatAScanFinds)
{
    TestDatabase database;
    {
        pqxx::connection connection(database.connectionString());
        pqxx::work work(connection);
        // Stops after the first two upgrades, at tables that do not yet have what the later ones
        // add. That is why the calls are put in by SQL below and not by storeCalls.
        archive::schema::bringUpToDate(work, archive::schema::upgrades().first(2));
        work.exec("INSERT INTO sites VALUES ('Recife', 'a'), ('Natal', 'b')");
        for (int i = 0; i < 300; ++i) {
            // Site by i % 3 and board by i % 2 give four trunks, so the build has to keep them
            // apart. A call every 97 s spreads them over about eight hours.
            const std::string site = i % 3 == 0 ? "Natal" : "Recife";
            auto call = sampleCall("2026-12-14T09:31:05Z", "81", "20", i % 4 != 0);
            call.call.seizure += calls::seconds(i * 97);
            // The id follows the moved start, rounded down to a multiple of 1000, so it differs
            // from call to call.
            call.id = call.call.seizure / 1000 * 1000;
            call.call.board = 1 + i % 2;
            // The answer moves by as much as the seizure, keeping the gap between them. The talk
            // then lasts i seconds, from 1 to 299, and the line is free a second later; unanswered
            // calls are held from 0 to 48 s.
            if (call.call.answer) {
                *call.call.answer += calls::seconds(i * 97);
                call.call.clear = *call.call.answer + calls::seconds(i % 1200);
                call.call.end = *call.call.clear + calls::seconds(1);
            } else {
                call.call.end = call.call.seizure + calls::seconds(i % 50);
            }
            // An unanswered call has no answer time, and the empty optional goes in as NULL. "end"
            // is quoted because it is a reserved word in SQL.
            work.exec_params("INSERT INTO calls (id, site, board, port, channel, direction, "
                             "start, answer, \"end\", duration, ani, ani_restricted, dnis, "
                             "category, result, answered) VALUES ($1, $2, $3, 1, 7, 'incoming', "
                             "$4, $5, $6, $7, '81', 0, '20', 1, $8, $9)",
                             call.id, site, call.call.board, calls::formatUtc(call.call.seizure),
                             call.call.answer ? std::optional(calls::formatUtc(*call.call.answer))
                                              : std::nullopt,
                             calls::formatUtc(*call.call.end), calls::durationSeconds(call.call),
                             call.call.bSignal, call.call.answered() ? 1 : 0);
        }
        // Committed, so that the second connection finds the old archive as one left by an earlier
        // run.
        work.commit();
    }
    pqxx::connection connection(database.connectionString());
    pqxx::quiet_errorhandler quiet(connection);
    pqxx::work work(connection);
    // The rest of the upgrades, among them the one that counts the calls already there. Nothing is
    // committed after this: the checks read within the same transaction.
    archive::schema::bringUpToDate(work, archive::schema::upgrades());

    std::map<calls::TrafficTrunk, traffic::TrunkTraffic> scan;
    archive::CallSearch everything;
    // The scan takes a single page, which must have room for the 300 calls, or it would count
    // fewer than the upgrade did.
    everything.limit = archive::kLargestPage;
    for (const archive::ArchivedCall &call : archive::searchCalls(work, everything))
        scan[{call.stored.site, call.stored.call.board}].add(call.stored.call);
    const auto kept = archive::readTraffic(
        work, {0, *calls::parseUtc("2027-01-01T00:00:00Z"), std::nullopt, std::nullopt});
    // With as many trunks on both sides, and at() throwing for one the scan does not have, the two
    // sets of trunks are the same.
    ASSERT_EQ(kept.size(), scan.size());
    for (const calls::TrunkSlots &trunk : kept) {
        traffic::TrunkTraffic &scanned = scan.at(trunk.trunk);
        // The peaks of the scan are ready only after this, so it comes before the quarter hours
        // are compared.
        scanned.settlePeaks();
        // The calls before their variant are Brazil's.
        ASSERT_EQ(trunk.variants.size(), 1u);
        EXPECT_EQ(trunk.variants[0].variant, &e1::kBrazil);
        EXPECT_EQ(trunk.variants[0].quarterHours,
                  traffic::SlotSeries(scanned.quarterHours.begin(), scanned.quarterHours.end()))
            << trunk.trunk.site << " " << trunk.trunk.board;
    }
}

// An archive of version 5 keeps the quarter hours it counted, as Brazil's,
// the variant of all its calls: they are not counted again.
TEST(ArchiveTraffic, OfAVersion5ArchiveAreKeptAsBrazils)
{
    TestDatabase database;
    // Nine seizures, none answered, all ended by B-7: the unanswered calls are counted by signal,
    // from the index Unanswered on.
    traffic::SlotTraffic counted;
    counted.counts[traffic::SlotTraffic::Seizures] = 9;
    counted.counts[traffic::SlotTraffic::Unanswered + 7] = 9;
    counted.peak = 4;
    std::string hex;
    // Two digits a byte, the high half first: 0x1f becomes "1f". The cast matters where char is
    // signed, as a byte from 0x80 up would be negative and index outside the digits.
    for (const char c : traffic::encodeCounters(counted)) {
        static constexpr char kDigits[] = "0123456789abcdef";
        hex += kDigits[static_cast<unsigned char>(c) >> 4];
        hex += kDigits[static_cast<unsigned char>(c) & 0xf];
    }
    const calls::Time seizure = *calls::parseUtc("2026-12-14T09:00:00Z");
    {
        pqxx::connection connection(database.connectionString());
        pqxx::work work(connection);
        archive::schema::bringUpToDate(work, archive::schema::upgrades().first(5));
        work.exec("INSERT INTO sites VALUES ('Recife', 'a')");
        // One call, while the counters put in below say nine. A count made anew would find 1, so
        // the 9 at the end proves that the old counters were kept.
        work.exec("INSERT INTO calls (id, site, board, port, channel, direction, start, "
                  "duration, ani, ani_restricted, dnis, result, answered) VALUES (1, 'Recife', "
                  "1, 1, 7, 'incoming', '2026-12-14T09:00:00.000Z', 0, '81', 0, '20', 7, 0)");
        work.exec("INSERT INTO traffic_trunks VALUES ('Recife', 1)");
        // The peak has a column of its own, here the 4 set above, beside the counters in hex.
        work.exec_params("INSERT INTO traffic VALUES ('Recife', 1, $1, 4, $2)",
                         traffic::slotOf(seizure), hex);
        work.commit();
    }
    pqxx::connection connection(database.connectionString());
    pqxx::work work(connection);
    archive::schema::bringUpToDate(work, archive::schema::upgrades());
    // exec1 throws unless there is exactly one row. The call was put in before the variant's
    // column, and the upgrade has filled it.
    EXPECT_EQ(work.exec1("SELECT variant FROM calls")[0].as<std::string>(), "br");
    const auto kept = archive::readTraffic(
        work, {0, *calls::parseUtc("2027-01-01T00:00:00Z"), std::nullopt, std::nullopt});
    ASSERT_EQ(kept.size(), 1u);
    ASSERT_EQ(kept[0].variants.size(), 1u);
    EXPECT_EQ(kept[0].variants[0].variant, &e1::kBrazil);
    EXPECT_EQ(kept[0].variants[0].quarterHours,
              traffic::SlotSeries({{traffic::slotOf(seizure), counted}}));
}

// A trunk's quarter hours by variant, their peaks apart, and its peak by
// quarter hour: the greatest of its variants'.
struct TrunkKept
{
    // By the variant's name, with the peak in each quarter hour set to 0.
    std::map<std::string, traffic::SlotSeries> counters;
    std::map<traffic::Slot, int> peaks;
};

// Takes the peaks out of the counters, so that two ways of counting can be compared without regard
// to which variant's row has the trunk's peak. A quarter hour new to the map starts at 0; peaks of
// 1 and 2 in two variants give 2. The series is copied first, so the trunk given stays as it was.
TrunkKept keptOf(const calls::TrunkSlots &trunk)
{
    TrunkKept kept;
    for (const traffic::VariantSlots &part : trunk.variants) {
        traffic::SlotSeries counters = part.quarterHours;
        for (auto &[slot, quarterHour] : counters) {
            kept.peaks[slot] = std::max(kept.peaks[slot], quarterHour.peak);
            quarterHour.peak = 0;
        }
        kept.counters[std::string(part.variant->name)] = std::move(counters);
    }
    return kept;
}

// A build from the calls (by COPY) of a trunk whose calls came in two
// variants keeps each variant's quarter hours apart, as the sites' batches
// left them, and the trunk's peak of the calls of both held at once: a
// call every 170 s, the variants in turn, each held at most 206 s.
TEST(ArchiveTraffic, BuiltOfATrunkInTwoVariantsIsWhatItsBatchesKept)
{
    TestDatabase database;
    pqxx::connection connection(database.connectionString());
    pqxx::quiet_errorhandler quiet(connection);
    pqxx::work work(connection);
    archive::schema::bringUpToDate(work, archive::schema::upgrades());
    work.exec("INSERT INTO sites VALUES ('Recife', 'a')");
    std::vector<calls::StoredCall> sent;
    for (int i = 0; i < 40; ++i) {
        auto call = sampleCall("2026-12-14T09:31:05Z", "81", "20", i % 3 != 0);
        call.call.seizure += calls::seconds(i * 170);
        call.id = call.call.seizure / 1000 * 1000;
        // Channels run from 1 to 30, so the last ten of the 40 calls use the first ten again.
        call.call.channel = 1 + i % 30;
        call.call.bSignal = i % 3 != 0 ? 1 : 5;
        if (call.call.answer) {
            *call.call.answer += calls::seconds(i * 170);
            // With 5 s before the answer and 1 s after the clear, an answered call is held 206 s.
            // It overlaps the next one, 170 s later, by 36 s, and is over before the one after
            // that, at 340 s.
            call.call.clear = *call.call.answer + calls::seconds(200);
            call.call.end = *call.call.clear + calls::seconds(1);
        } else {
            call.call.end = call.call.seizure + calls::seconds(20);
        }
        call.call.variant = i % 2 == 0 ? "br" : "cn";
        sent.push_back(call);
    }
    // The cut falls inside an overlap: call 19 is held from 3230 s to 3436 s after the first, and
    // call 20, in the second batch, starts at 3400 s. The second batch must therefore count its
    // peak with calls stored before it.
    archive::storeCalls(work, "Recife", {sent.begin(), sent.begin() + 20});
    archive::storeCalls(work, "Recife", {sent.begin() + 20, sent.end()});
    const calls::TrafficQuery everything{0, *calls::parseUtc("2027-01-01T00:00:00Z"), std::nullopt,
                                         std::nullopt};
    const auto stored = archive::readTraffic(work, everything);
    // What the batches kept has been read above and is now removed, while the calls stay, so the
    // build has nothing but the calls to work from.
    work.exec("DELETE FROM traffic; DELETE FROM traffic_profiles; DELETE FROM traffic_trunks");
    archive::buildTraffic(work);
    const auto built = archive::readTraffic(work, everything);

    ASSERT_EQ(stored.size(), 1u);
    ASSERT_EQ(built.size(), 1u);
    const TrunkKept batches = keptOf(stored[0]);
    const TrunkKept build = keptOf(built[0]);
    // Guards the comparison that follows: two results that had both merged the variants would be
    // equal too.
    EXPECT_EQ(build.counters.size(), 2u);
    EXPECT_EQ(build.counters, batches.counters);
    EXPECT_EQ(build.peaks, batches.peaks);
    // Two calls are held at once only when of different variants.
    EXPECT_EQ(std::max_element(build.peaks.begin(), build.peaks.end(),
                               [](const auto &a, const auto &b) { return a.second < b.second; })
                  ->second,
              2);
}

} // namespace
