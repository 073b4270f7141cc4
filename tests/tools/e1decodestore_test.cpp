// SPDX-License-Identifier: Apache-2.0
// e1decode --store: the calls of a capture kept in a call store, with their
// recordings' hashes, once however often the capture is decoded.
#include "e1decoderun.h"
#include "storefixture.h"

#include "callstore/callstore.h"
#include "callstore/integrity.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <tuple>
#include <vector>

namespace calls {
namespace {

// Each test runs the e1decode program as a separate process and then opens the resulting store in
// the test's own process to compare calls, recordings and hashes. The fixture turns this plan into
// a capture file before the test body starts, and the commands of a test hand data on through
// files in its temporary folder. Tests read the search results by position, and the latest seizure
// comes first: the call at 0.2 s on channel 20 is found[0], the one at 0.12 s on channel 1 is
// found[1].
constexpr const char *kTwoCalls = R"({
  "start": "2026-12-14T09:31:05Z",
  "calls": [
    {"channel": 1, "direction": "incoming", "at": 0.12, "ani": "1140041234", "dnis": "2000",
     "ring": 0.5, "hold": 1.5, "callerAudio": {"type": "tone", "frequency": 700}},
    {"channel": 20, "direction": "outgoing", "at": 0.2, "ani": "", "dnis": "31",
     "result": 2, "answered": false, "ring": 0.4}
  ]
})";

// Both output streams are dropped, so a test sees the exit code alone. std::system returns a wait
// status that has to be unpacked: on Linux an exit with 3 arrives as 768. If the shell did not
// exit normally the result is -1, which equals no code a test expects.
int exitStatus(const std::string &command)
{
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class E1DecodeStoreTest : public ::testing::Test
{
protected:
    // The unnamed stream is closed at the end of its statement, so the plan is fully on disk
    // before e1decode reads it. EXPECT is used because the ASSERT macros return from the function,
    // which a constructor does not allow.
    E1DecodeStoreTest()
    {
        std::ofstream(folder_ / "calls.json") << kTwoCalls;
        EXPECT_EQ(exitStatus(std::string(E1DECODE_PATH) + " --write-capture " +
                             (folder_ / "calls.json").string() + " " + capture_.string()),
                  0);
    }
    // Reads store_ when called, so a test can point it elsewhere first. Calling it twice decodes
    // the same capture into the same store and the same recordings folder.
    int decodeIntoTheStore()
    {
        return exitStatus(std::string(E1DECODE_PATH) + " --record " + (folder_ / "rec").string() +
                          " --store " + store_.string() + " " + capture_.string());
    }

    // Must stay the first member: the two paths below are built from it, and members are
    // initialised in the order they are declared.
    test::TempFolder folder_;
    std::filesystem::path capture_ = folder_ / "trunk.e1cap";
    std::filesystem::path store_ = folder_ / "calls.db";
};

TEST_F(E1DecodeStoreTest, KeepsEachCallWithItsRecordingsHash)
{
    ASSERT_EQ(decodeIntoTheStore(), 0);
    const std::vector<StoredCall> found = CallStore(store_).search({});
    ASSERT_EQ(found.size(), 2u);
    const StoredCall &outgoing = found[0];
    const StoredCall &incoming = found[1];
    EXPECT_EQ(incoming.call.channel, 1);
    EXPECT_EQ(incoming.call.direction, Direction::Incoming);
    EXPECT_EQ(incoming.call.callingNumber, "1140041234");
    EXPECT_EQ(incoming.call.dialledNumber, "2000");
    EXPECT_TRUE(incoming.call.answered());
    // The recording is kept as a path relative to the store's folder, which is why it is joined to
    // folder_ before the file is hashed again.
    ASSERT_TRUE(incoming.call.recording.starts_with("rec/")) << incoming.call.recording;
    EXPECT_EQ(incoming.recordingSha256, sha256OfFile(folder_ / incoming.call.recording));
    EXPECT_EQ(outgoing.call.channel, 20);
    EXPECT_EQ(outgoing.call.direction, Direction::Outgoing);
    EXPECT_FALSE(outgoing.call.answered());
    // The plan's "result": 2 comes back unchanged as the B signal.
    EXPECT_EQ(outgoing.call.bSignal, 2);
    EXPECT_EQ(exitStatus(std::string(E1CALLS_PATH) + " --verify --store " + store_.string()), 0);
}

// A call of a number on the no-record list is kept, and logged, without a
// recording and with why; a record-only list records only its numbers'.
TEST_F(E1DecodeStoreTest, TheListsSayWhichCallsAreNotRecorded)
{
    // The pattern 114004* covers the caller 1140041234 by its first six digits. The other call has
    // an empty calling number and dials 31, so it stays off the list and is recorded.
    std::ofstream(folder_ / "never.txt") << "# asked not to be recorded\n114004*\n";
    std::ofstream(folder_ / "only.txt") << "1140041234\n";
    ASSERT_EQ(exitStatus(std::string(E1DECODE_PATH) + " --record " + (folder_ / "rec").string() +
                         " --never-record " + (folder_ / "never.txt").string() + " --store " +
                         store_.string() + " " + capture_.string()),
              0);
    auto found = CallStore(store_).search({});
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1].call.dialledNumber, "2000");
    EXPECT_EQ(found[1].call.recording, "");
    // The reason gives the call's full number, not the pattern that matched it, and the path of
    // the list as it was passed.
    EXPECT_EQ(test::recordingFailureOf(store_, "2000"),
              "not recorded: 1140041234 is on the no-record list " +
                  (folder_ / "never.txt").string());
    EXPECT_NE(found[0].call.recording, "");
    // Counts what is on disk as well as what the store says: one file for two calls means the
    // refused call left none behind.
    std::size_t files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder_ / "rec"))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);

    // A new store and a new recordings folder are needed here, because the first store already
    // holds both calls and decoding again adds nothing to it.
    const auto other = folder_ / "other.db";
    ASSERT_EQ(exitStatus(std::string(E1DECODE_PATH) + " --record " + (folder_ / "rec2").string() +
                         " --only-record " + (folder_ / "only.txt").string() + " --store " +
                         other.string() + " " + capture_.string()),
              0);
    found = CallStore(other).search({});
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NE(found[1].call.recording, "");
    EXPECT_EQ(found[0].call.recording, "");
    EXPECT_EQ(test::recordingFailureOf(other, "31"),
              "not recorded: neither number is on the record-only list " +
                  (folder_ / "only.txt").string());
}

TEST_F(E1DecodeStoreTest, DecodingTheSameCaptureAgainAddsNoCall)
{
    ASSERT_EQ(decodeIntoTheStore(), 0);
    const std::vector<StoredCall> first = CallStore(store_).search({});
    ASSERT_EQ(decodeIntoTheStore(), 0);
    const std::vector<StoredCall> second = CallStore(store_).search({});
    ASSERT_EQ(second.size(), first.size());
    // Equal sizes alone would not tell a call that was kept from one that was replaced, so the id,
    // recording and hash are compared too. Index i means the same call in both lists because both
    // searches use the same order.
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(second[i].id, first[i].id);
        EXPECT_EQ(second[i].call.recording, first[i].call.recording);
        EXPECT_EQ(second[i].recordingSha256, first[i].recordingSha256);
    }
}

// A call the store keeps with its recording gets no other file.
TEST_F(E1DecodeStoreTest, DecodingTheSameCaptureAgainRecordsNothingAgain)
{
    ASSERT_EQ(decodeIntoTheStore(), 0);
    // A set makes the comparison independent of the order in which the directory is read. Two
    // names are expected at first, since the unanswered call is recorded as well.
    const auto files = [&] {
        std::set<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(folder_ / "rec"))
            names.insert(entry.path().filename().string());
        return names;
    };
    const std::set<std::string> first = files();
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(decodeIntoTheStore(), 0);
    EXPECT_EQ(files(), first);
    // Equal names would not reveal a file written again with other content, so the store is
    // verified too.
    EXPECT_EQ(exitStatus(std::string(E1CALLS_PATH) + " --verify --store " + store_.string()), 0);
}

// A store of the version before the traffic figures builds them as
// e1decode opens it, telling how far it has come; a store it makes has
// nothing to build and says nothing of it.
TEST_F(E1DecodeStoreTest, AnOlderStoreTellsTheBuildOfItsFigures)
{
    // Each run overwrites stderr.txt, so the lines returned belong to that run. Other messages are
    // filtered out and cannot upset the comparison.
    const auto building = [&] {
        const std::filesystem::path err = folder_ / "stderr.txt";
        EXPECT_EQ(std::system((std::string(E1DECODE_PATH) + " --store " + store_.string() + " " +
                               capture_.string() + " >/dev/null 2>" + err.string())
                                  .c_str()),
                  0);
        std::ifstream in(err);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            if (line.find("traffic figures") != std::string::npos)
                lines.push_back(line);
        return lines;
    };
    EXPECT_EQ(building(), std::vector<std::string>());
    // The first run made a store at this path; it has to go before an older one is built in its
    // place.
    std::filesystem::remove(store_);
    test::makeOlderStore(store_, test::kVersionBeforeTraffic,
                         {{"Matriz", test::answeredCall("2026-12-13T09:31:05Z", 1, "1", "2")},
                          {"Matriz", test::answeredCall("2026-12-13T09:41:05Z", 1, "1", "2")},
                          {"Matriz", test::answeredCall("2026-12-13T09:51:05Z", 1, "1", "2")}});
    const std::vector<std::string> told = {
        "e1decode: building the store's traffic figures from its calls: 0 of 3",
        "e1decode: building the store's traffic figures from its calls: 3 of 3"};
    EXPECT_EQ(building(), told);
    // The three calls of the older store plus the two of the capture.
    EXPECT_EQ(CallStore(store_).count({}).calls, 5);
}

TEST_F(E1DecodeStoreTest, AStoreThatCannotBeWrittenExitsWithThree)
{
    // The folder "missing" is never created, so no database file can be made in it, while the
    // recordings folder can still be.
    store_ = folder_ / "missing" / "calls.db";
    EXPECT_EQ(decodeIntoTheStore(), 3);
}

// A Mexican trunk's calls (B-2 busy, B-7 of no meaning there, which is
// Brazil's unallocated number) and a Chinese trunk's (B-5, an unallocated
// number there and Brazil's free line), each decoded into one store in its
// variant.
constexpr const char *kMexicanCalls = R"({
  "variant": "mx", "start": "2026-12-14T09:31:05Z",
  "calls": [
    {"channel": 1, "at": 0.12, "ani": "5550001", "dnis": "2000", "result": 2, "answered": false},
    {"channel": 2, "at": 0.2, "ani": "5550002", "dnis": "2001", "result": 7, "answered": false}
  ]
})";
// Starts at 10:00:00, after the Mexican trunk's 09:31:05, so this call comes first in the listing
// and in the search.
constexpr const char *kChineseCalls = R"({
  "variant": "cn", "start": "2026-12-14T10:00:00Z",
  "calls": [
    {"channel": 3, "at": 0.12, "ani": "1060", "dnis": "8610", "result": 5, "answered": false}
  ]
})";

// Each call keeps its trunk's variant, which e1calls lists last, and its
// figures count each B signal by that variant's meaning, unasked.
TEST_F(E1DecodeStoreTest, EachCallKeepsItsTrunksVariant)
{
    // The variant is given twice: inside the plan for writing the capture, and as --variant for
    // decoding it. Both captures go into the one store.
    for (const auto &[name, plan, variant] :
         {std::tuple("mx", kMexicanCalls, "mx"), std::tuple("cn", kChineseCalls, "cn")}) {
        const auto list = folder_ / (std::string(name) + ".json");
        const auto capture = folder_ / (std::string(name) + ".e1cap");
        std::ofstream(list) << plan;
        ASSERT_EQ(exitStatus(std::string(E1DECODE_PATH) + " --write-capture " + list.string() +
                             " " + capture.string()),
                  0);
        ASSERT_EQ(exitStatus(std::string(E1DECODE_PATH) + " --variant " + variant + " --store " +
                             store_.string() + " " + capture.string()),
                  0);
    }
    // TZ=UTC keeps the listed times and the day limits from depending on the zone of the machine.
    const auto run = [&](const std::string &arguments) {
        return e1::test::runCommand("TZ=UTC " + std::string(E1CALLS_PATH) + " --store " +
                                        store_.string() + " " + arguments,
                                    folder_ / "stderr.txt");
    };
    const auto listed = run("");
    ASSERT_EQ(listed.status, 0) << listed.err;
    const auto csv = e1::test::lines(listed.out);
    // A header and three calls.
    ASSERT_EQ(csv.size(), 4u);
    EXPECT_TRUE(csv[0].ends_with(",metering_pulses,variant")) << csv[0];
    EXPECT_TRUE(csv[1].ends_with(",0,cn")) << csv[1];
    EXPECT_TRUE(csv[2].ends_with(",0,mx")) << csv[2];
    EXPECT_TRUE(csv[3].ends_with(",0,mx")) << csv[3];
    const std::vector<StoredCall> found = CallStore(store_).search({});
    ASSERT_EQ(found.size(), 3u);
    // The signals are stored as received; only the figures below interpret them.
    EXPECT_EQ(found[0].call.bSignal, 5);
    EXPECT_EQ(found[1].call.bSignal, 7);
    EXPECT_EQ(found[2].call.bSignal, 2);

    const auto stats = run("--stats --from 2026-12-14 --to 2026-12-15");
    ASSERT_EQ(stats.status, 0) << stats.err;
    const auto figures = e1::test::lines(stats.out);
    ASSERT_EQ(figures.size(), 2u);
    std::map<std::string, std::string> figure;
    std::istringstream names(figures[0]);
    std::istringstream values(figures[1]);
    // Walks the header and the row in step, pairing each name with its value, so the checks do not
    // depend on column order. A column that is absent reads as an empty string and fails its
    // check.
    for (std::string name, value;
         std::getline(names, name, ',') && std::getline(values, value, ',');)
        figure[name] = value;
    // Signal 2 counts as busy, the Chinese 5 as unallocated and the Mexican 7 as other_b. Under
    // Brazil's meanings the 7 would be the unallocated one, so that figure would still be 1; it is
    // other_b that shows the variant was used.
    EXPECT_EQ(figure["seizures"], "3");
    EXPECT_EQ(figure["busy"], "1");
    EXPECT_EQ(figure["unallocated"], "1");
    EXPECT_EQ(figure["other_b"], "1");
    EXPECT_EQ(figure["no_answer"], "0");
}

} // namespace
} // namespace calls
