// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "e1decoderun.h"
#include "storefixture.h"

#include "filebytes.h"

#include "callstore/callstore.h"
#include "callstore/integrity.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sstream>

#include <sys/wait.h>

namespace calls {
namespace {

using e1::test::CommandRun;
using e1::test::lines;

constexpr const char *kHeader = "id,site,start,answer,end,board,port,channel,direction,category,"
                                "ani,dnis,result,answered,duration,recording,metering_pulses,"
                                "variant";

// Gives each test a store with three calls that differ in what the filters and columns look at: A
// is incoming and answered, B outgoing with its calling number restricted, C unanswered and busy.
// They start a day apart, so newest first is C, B, A.
class E1CallsTest : public ::testing::Test
{
protected:
    E1CallsTest()
    {
        CallRecord a = test::answeredCall("2026-12-01T08:00:00.250Z", 1, "1155501234", "2000",
                                          milliseconds(61'500));
        a.recording = "08/GLogger01-20261201_080000.wav";
        a.meteringPulses = 3;
        CallRecord b = test::answeredCall("2026-12-02T09:00:00Z", 2, "", "5550123");
        b.callingNumberRestricted = true;
        b.direction = Direction::Outgoing;
        // Unlike its channel, 2, so a filter or column that mixes up the two fails.
        b.port = 32;
        CallRecord c = test::answeredCall("2026-12-03T10:00:00Z", 3, "21987650123", "3000");
        c.answer.reset();
        c.clear.reset();
        c.bSignal = 2;
        c.category.reset();
        // Quotes and a comma in the name make the CSV quote the field and double the quotes inside
        // it.
        c.recording = "10/a \"quoted\", name.wav";
        // Local to the constructor, so the store is closed before a test starts the program on it.
        CallStore store(store_, CallStore::OpenMode::CreateIfMissing);
        ids_["A"] = store.add("Matriz", a).id;
        ids_["B"] = store.add("Filial, Norte", b).id;
        ids_["C"] = store.add("Matriz", c).id;
    }

    // Home and settings folders lie inside the temporary one, so the settings of whoever runs the
    // tests have no effect. environment goes in front of the program as further assignments for
    // env, such as TZ=America/Sao_Paulo, and arguments may hold a redirection like >/dev/full.
    CommandRun run(const std::string &arguments, const std::string &program = E1CALLS_PATH,
                   const std::string &environment = {})
    {
        return e1::test::runCommand("env HOME=" + (folder_ / "home").string() +
                                        " XDG_CONFIG_HOME=" + (folder_ / "config").string() + " " +
                                        environment + " " + program + " " + arguments,
                                    folder_ / "stderr.txt");
    }

    // The ids of the listed calls, by their names in the fixture.
    std::string namesListed(const std::string &out) const
    {
        // Row 0 is the header. The id is the text before a row's first comma, and the names are
        // joined in the order listed, so "C B" states the order too. An id that is not in ids_
        // adds nothing.
        std::string names;
        const auto rows = lines(out);
        for (std::size_t i = 1; i < rows.size(); ++i) {
            const std::string id = rows[i].substr(0, rows[i].find(','));
            for (const auto &[name, known] : ids_)
                if (std::to_string(known) == id)
                    names += (names.empty() ? "" : " ") + name;
        }
        return names;
    }

    // Must stay declared before store_, whose initial value is built from it.
    test::TempFolder folder_;
    std::filesystem::path store_ = folder_ / "Chamadas.db";
    std::map<std::string, std::int64_t> ids_;
};

TEST_F(E1CallsTest, HelpExitsWithZero)
{
    const CommandRun result = run("--help");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.rfind("Usage: e1calls", 0), 0u);
}

TEST_F(E1CallsTest, VersionIsTheProjects)
{
    const CommandRun result = run("--version");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, std::string("e1calls ") + E1LOGGER_PROJECT_VERSION + "\n");
}

TEST_F(E1CallsTest, ListsTheCallsAsCsvNewestFirst)
{
    const CommandRun result = run("--store " + store_.string());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    const auto csv = lines(result.out);
    ASSERT_EQ(csv.size(), 4u);
    EXPECT_EQ(csv[0], kHeader);
    EXPECT_EQ(csv[1],
              std::to_string(ids_["C"]) +
                  ",Matriz,2026-12-03T10:00:00.000Z,,2026-12-03T10:00:36.000Z,1,3,3,"
                  "incoming,,21987650123,3000,2,no,0.000,\"10/a \"\"quoted\"\", name.wav\",0,br");
    // The duration is not the time from answer to end: B is answered at 09:00:05 and ends at
    // 09:00:36, which is 31 s, yet 30.000 is listed. For A it is 62.5 s against 61.500.
    EXPECT_EQ(csv[2], std::to_string(ids_["B"]) +
                          ",\"Filial, Norte\",2026-12-02T09:00:00.000Z,2026-12-02T09:00:05.000Z,"
                          "2026-12-02T09:00:36.000Z,1,32,2,outgoing,1,restricted,5550123,1,yes,"
                          "30.000,,0,br");
    EXPECT_EQ(csv[3], std::to_string(ids_["A"]) +
                          ",Matriz,2026-12-01T08:00:00.250Z,2026-12-01T08:00:05.250Z,"
                          "2026-12-01T08:01:07.750Z,1,1,1,incoming,1,1155501234,2000,1,yes,61.500,"
                          "08/GLogger01-20261201_080000.wav,3,br");
}

struct FilterArguments
{
    std::string name;
    std::string arguments;
    std::string listed;
};

class E1CallsFilterTest : public E1CallsTest, public ::testing::WithParamInterface<FilterArguments>
{
};

TEST_P(E1CallsFilterTest, ListsTheMatchingCalls)
{
    const CommandRun result = run("--store " + store_.string() + " " + GetParam().arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    // The header comes out even when no call matches. at() turns empty output into a failure
    // instead of an access past the end.
    EXPECT_EQ(lines(result.out).at(0), kHeader);
    EXPECT_EQ(namesListed(result.out), GetParam().listed);
}

// --number looks for a part of either number: 5550123 is B's called number and lies within A's
// calling number 1155501234. --to leaves out its own instant, and a date stands for its midnight:
// --to 2026-12-02 drops B, at 09:00 that day, and --to 2026-12-03T10:00:00Z drops C, which starts
// right then. A starts at .250, one millisecond before the --from of FromATime. In Together, A
// meets the number and the answer but not the date.
INSTANTIATE_TEST_SUITE_P(
    Filters, E1CallsFilterTest,
    ::testing::Values(FilterArguments{"None", "", "C B A"},
                      FilterArguments{"NumberPart", "--number 5550123", "B A"},
                      FilterArguments{"ShortNumberPart", "--number 30", "C"},
                      FilterArguments{"Port", "--port 32", "B"},
                      FilterArguments{"Direction", "--direction incoming", "C A"},
                      FilterArguments{"Answered", "--answered", "B A"},
                      FilterArguments{"Site", "--site Matriz", "C A"},
                      FilterArguments{"FromADate", "--from 2026-12-02", "C B"},
                      FilterArguments{"ToADate", "--to 2026-12-02", "A"},
                      FilterArguments{"FromATime", "--from 2026-12-01T08:00:00.251Z", "C B"},
                      FilterArguments{"ToATime", "--to 2026-12-03T10:00:00Z", "B A"},
                      FilterArguments{"Limit", "--limit 2", "C B"},
                      FilterArguments{"Together", "--number 555 --answered --from 2026-12-02", "B"},
                      FilterArguments{"NothingMatches", "--number 777", ""}),
    byName);

TEST_F(E1CallsTest, ListsEveryCallOfALongStore)
{
    {
        CallStore store(store_);
        store.write([&] {
            for (int i = 0; i < 2500; ++i) {
                CallRecord call = test::answeredCall("2026-12-10T00:00:00Z", 1 + i % 30, "1", "2");
                // Starts are one second apart and later than the fixture's, so a later start goes
                // with a higher id, and newest first means falling ids.
                call.seizure += seconds(i);
                store.add("Matriz", call);
            }
        });
    }
    const auto csv = lines(run("--store " + store_.string()).out);
    ASSERT_EQ(csv.size(), 1u + 2503u);
    for (std::size_t i = 2; i < csv.size(); ++i)
        EXPECT_GT(std::stoll(csv[i - 1]), std::stoll(csv[i])) << "line " << i;
    EXPECT_EQ(lines(run("--store " + store_.string() + " --limit 1001").out).size(), 1002u);
}

struct BadArguments
{
    std::string name;
    std::string arguments;
    std::string message;
};

class E1CallsArgumentsTest : public E1CallsTest, public ::testing::WithParamInterface<BadArguments>
{
};

TEST_P(E1CallsArgumentsTest, ExitsWithTwoAndSaysWhy)
{
    const CommandRun result = run(GetParam().arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
    // A refusal leaves standard output empty, so a script cannot take part of it for a listing.
    EXPECT_TRUE(result.out.empty());
}

// The messages are fragments, enough to tell which check refused the arguments. No case names the
// fixture's store, so a refusal cannot come from its contents. LocalTime is a complete time that
// lacks just the Z marking UTC.
INSTANTIATE_TEST_SUITE_P(
    Arguments, E1CallsArgumentsTest,
    ::testing::Values(
        BadArguments{"UnknownOption", "--colour", "unknown option --colour"},
        BadArguments{"StrayArgument", "calls.db", "unexpected argument calls.db"},
        BadArguments{"StoreWithoutFile", "--store", "--store needs a value"},
        BadArguments{"NumberWithLetters", "--number 55a5", "--number takes digits, not 55a5"},
        BadArguments{"NumberWithWildcard", "--number 55%", "--number takes digits"},
        BadArguments{"BadDirection", "--direction sideways", "incoming or outgoing"},
        BadArguments{"BadPort", "--port -1", "--port takes a port number"},
        BadArguments{"ZeroLimit", "--limit 0", "--limit takes a number of calls"},
        BadArguments{"LocalTime", "--from 2026-12-14T09:31:05", "--from takes a UTC time"},
        BadArguments{"BadDate", "--to 14/12/2026", "--to takes a UTC time"},
        BadArguments{"VerifyWithAFilter", "--verify --number 555", "--verify checks every"},
        BadArguments{"RecordingsWithoutVerify", "--recordings /tmp", "--recordings goes with"},
        BadArguments{"StatsByMonth", "--stats --by month", "--by is 15min, hour, day or week"},
        BadArguments{"StatsOfATrunkThatIsNoNumber", "--stats --trunk one",
                     "--trunk takes a board's number"},
        // Each call's own variant reads its signals.
        BadArguments{"StatsInAVariant", "--stats --variant mx", "unknown option --variant"},
        BadArguments{"StatsOfANumber", "--stats --number 555", "--stats takes only"},
        BadArguments{"PeriodsWithoutStats", "--by hour", "--by and --trunk go with"},
        BadArguments{"MissingStore", "--store /nonexistent/Chamadas.db",
                     "cannot read the store /nonexistent/Chamadas.db: no such file"}),
    byName);

// The fixture's calls, day by day in UTC: one answered on each site's board
// (61.5 s of 67.5 held, and 30 s of 36), and one busy at Matriz.
TEST_F(E1CallsTest, StatsListTheFiguresOfEachTrunkAndPeriod)
{
    // --to is not included, so each site gets three days. A day without calls is listed as well,
    // with asr, ner and acd empty because there is nothing to divide by.
    const CommandRun result =
        run("--store " + store_.string() + " --stats --from 2026-12-01 --to 2026-12-04");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    // The columns after busy_hour for a day without calls: two traffic figures, two channel counts
    // and seven counts of results.
    const std::string quiet = ",0.000,0.0000,0,0,0,0,0,0,0,0,0";
    // Erlangs take the time held, minutes the time answered. For A, 67.5 s over the day's 86,400 s
    // gives 0.001 and over the busy hour's 3,600 s gives 0.019, while 61.5 s make 1.02 minutes. C
    // met a busy number, so its asr is 0 but its ner is 1, as the network did deliver the call;
    // its acd is empty with no answered call to average.
    EXPECT_EQ(
        lines(result.out),
        (std::vector<std::string>{
            "period,site,trunk,channels,seizures,answered,asr,ner,acd,minutes,erlangs,peak,"
            "busy_hour,busy_hour_erlangs,blocking,channels_1pct,channels_01pct,busy,unallocated,"
            "congestion,no_answer,abandoned,collect_refused,other_b",
            "2026-12-01T00:00:00.000Z,\"Filial, Norte\",1,30,0,0,,,,0.00,0.000,0,"
            "2026-12-01T00:00:00.000Z" +
                quiet,
            "2026-12-02T00:00:00.000Z,\"Filial, Norte\",1,30,1,1,1.0000,1.0000,30.0,0.50,0.000,1,"
            "2026-12-02T09:00:00.000Z,0.010,0.0000,1,2,0,0,0,0,0,0,0",
            "2026-12-03T00:00:00.000Z,\"Filial, Norte\",1,30,0,0,,,,0.00,0.000,0,"
            "2026-12-03T00:00:00.000Z" +
                quiet,
            "2026-12-01T00:00:00.000Z,Matriz,1,30,1,1,1.0000,1.0000,61.5,1.02,0.001,1,"
            "2026-12-01T08:00:00.000Z,0.019,0.0000,2,2,0,0,0,0,0,0,0",
            "2026-12-02T00:00:00.000Z,Matriz,1,30,0,0,,,,0.00,0.000,0,2026-12-02T00:00:00.000Z" +
                quiet,
            "2026-12-03T00:00:00.000Z,Matriz,1,30,1,0,0.0000,1.0000,,0.00,0.000,1,"
            "2026-12-03T10:00:00.000Z,0.010,0.0000,1,2,1,0,0,0,0,0,0"}));
}

// Periods of the local day: Sao Paulo's hours of the busy call, one trunk.
TEST_F(E1CallsTest, StatsAreOfLocalPeriodsAndOneTrunk)
{
    // Sao Paulo's local hours begin together with UTC's, and the periods are still written in UTC:
    // two hours make two rows under the header.
    const CommandRun result = run("--store " + store_.string() +
                                      " --stats --by hour --site Matriz --trunk 1 "
                                      "--from 2026-12-03T10:00:00Z --to 2026-12-03T12:00:00Z",
                                  E1CALLS_PATH, "TZ=America/Sao_Paulo");
    EXPECT_EQ(result.status, 0);
    const auto csv = lines(result.out);
    ASSERT_EQ(csv.size(), 3u);
    // Cut at the first empty field, acd, as no call was answered.
    EXPECT_EQ(csv[1].substr(0, csv[1].find(",,")),
              "2026-12-03T10:00:00.000Z,Matriz,1,30,1,0,0.0000,1.0000");
    // The first 38 characters end with the count of seizures, 0 here: the call at 10:00 is counted
    // in its own hour alone.
    EXPECT_EQ(csv[2].substr(0, 38), "2026-12-03T11:00:00.000Z,Matriz,1,30,0");
}

TEST_F(E1CallsTest, StatsOverTooManyPeriodsExitWithTwo)
{
    // 26 years of quarter hours are about 911,000 periods, far above the limit of 100000.
    const CommandRun result =
        run("--store " + store_.string() + " --stats --by 15min --from 2000-01-01 --to 2026-01-01");
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("--from and --to make more than 100000 periods"), std::string::npos)
        << result.err;
}

TEST_F(E1CallsTest, AFileThatIsNotAStoreExitsWithTwo)
{
    test::writeFile(folder_ / "notes.txt", "");
    const CommandRun result = run("--store " + (folder_ / "notes.txt").string());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "e1calls: cannot read the store " + (folder_ / "notes.txt").string() +
                              ": it is not a call store\n");
    // The empty file must stay empty: trying to read it must not turn it into a store.
    EXPECT_EQ(std::filesystem::file_size(folder_ / "notes.txt"), 0u);
}

TEST_F(E1CallsTest, OutputThatCannotBeWrittenExitsWithThree)
{
    for (const std::string &arguments :
         {"--store " + store_.string(), std::string("--help"), std::string("--version")}) {
        // /dev/full fails each write for lack of space. Short texts such as the version may wait
        // in a buffer until the last flush, so these cases show whether a failure there is noticed
        // as well.
        const CommandRun result = run(arguments + " >/dev/full");
        EXPECT_EQ(result.status, 3) << arguments;
        EXPECT_EQ(result.err, "e1calls: cannot write the output: No space left on device\n");
    }
}

TEST_F(E1CallsTest, VerifyExitsWithZeroWhenEveryRecordingMatches)
{
    // Without --recordings the files are looked for beside the store, so they are written into
    // folder_ itself.
    test::writeFile(folder_ / "08/GLogger01-20261201_080000.wav", "sound");
    CallStore(store_).setRecordingHash("08/GLogger01-20261201_080000.wav",
                                       sha256OfFile(folder_ / "08/GLogger01-20261201_080000.wav"));
    // C's file exists but this test stores no hash for it, and that is not reported as a problem.
    // B has no recording to check.
    test::writeFile(folder_ / "10/a \"quoted\", name.wav", "sound");
    const CommandRun result = run("--verify --store " + store_.string());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "id,recording,problem,detail\n");
}

TEST_F(E1CallsTest, VerifyListsWhatDiffersOrIsMissingAndExitsWithOne)
{
    const auto recordings = folder_ / "recordings";
    test::writeFile(recordings / "08/GLogger01-20261201_080000.wav", "sound");
    // The hash is taken while the file still holds "sound"; the rewrite below then makes A differ.
    // C's file is never written, so it is missing.
    CallStore(store_).setRecordingHash(
        "08/GLogger01-20261201_080000.wav",
        sha256OfFile(recordings / "08/GLogger01-20261201_080000.wav"));
    test::writeFile(recordings / "08/GLogger01-20261201_080000.wav", "sound, edited");
    const CommandRun result =
        run("--verify --store " + store_.string() + " --recordings " + recordings.string());
    EXPECT_EQ(result.status, 1);
    // A comes before C here, unlike in the listing of calls, which is newest first.
    EXPECT_EQ(result.out, "id,recording,problem,detail\n" + std::to_string(ids_["A"]) +
                              ",08/GLogger01-20261201_080000.wav,differs,\n" +
                              std::to_string(ids_["C"]) +
                              ",\"10/a \"\"quoted\"\", name.wav\",missing,\n");
}

TEST_F(E1CallsTest, WithoutStoreOpensTheWindowsStore)
{
    // A copy of the program in a folder of its own: its store is beside it.
    const auto program = folder_ / "opt" / "e1logger" / "e1calls";
    std::filesystem::create_directories(program.parent_path());
    std::filesystem::copy_file(E1CALLS_PATH, program);
    std::filesystem::copy_file(store_, program.parent_path() / "Chamadas.db");
    // Neither --store nor a settings file names a store yet, so these calls come from the copy
    // beside the program. 555 is part of a number of A and of B, but of none of C's.
    EXPECT_EQ(namesListed(run("--number 555", program.string()).out), "B A");

    // The user's settings name another.
    test::writeFile(folder_ / "config" / "e1logger" / "e1logger.conf",
                    "[store]\nfile=" + store_.string() + "\n");
    // With this copy gone, the calls listed next can only come from the store that the settings
    // name.
    std::filesystem::remove(program.parent_path() / "Chamadas.db");
    EXPECT_EQ(namesListed(run("--number 555", program.string()).out), "B A");
}

} // namespace
} // namespace calls
