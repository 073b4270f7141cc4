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
#include <sys/wait.h>
#include <tuple>

namespace calls {
namespace {

constexpr const char *kTwoCalls = R"({
  "start": "2026-12-14T09:31:05Z",
  "calls": [
    {"channel": 1, "direction": "incoming", "at": 0.12, "ani": "1140041234", "dnis": "2000",
     "ring": 0.5, "hold": 1.5, "callerAudio": {"type": "tone", "frequency": 700}},
    {"channel": 20, "direction": "outgoing", "at": 0.2, "ani": "", "dnis": "31",
     "result": 2, "answered": false, "ring": 0.4}
  ]
})";

int exitStatus(const std::string &command)
{
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class E1DecodeStoreTest : public ::testing::Test
{
protected:
    E1DecodeStoreTest()
    {
        std::ofstream(folder_ / "calls.json") << kTwoCalls;
        EXPECT_EQ(exitStatus(std::string(E1DECODE_PATH) + " --write-capture " +
                             (folder_ / "calls.json").string() + " " + capture_.string()),
                  0);
    }
    int decodeIntoTheStore()
    {
        return exitStatus(std::string(E1DECODE_PATH) + " --record " + (folder_ / "rec").string() +
                          " --store " + store_.string() + " " + capture_.string());
    }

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
    ASSERT_TRUE(incoming.call.recording.starts_with("rec/")) << incoming.call.recording;
    EXPECT_EQ(incoming.recordingSha256, sha256OfFile(folder_ / incoming.call.recording));
    EXPECT_EQ(outgoing.call.channel, 20);
    EXPECT_EQ(outgoing.call.direction, Direction::Outgoing);
    EXPECT_FALSE(outgoing.call.answered());
    EXPECT_EQ(outgoing.call.bSignal, 2);
    EXPECT_EQ(exitStatus(std::string(E1CALLS_PATH) + " --verify --store " + store_.string()), 0);
}

TEST_F(E1DecodeStoreTest, DecodingTheSameCaptureAgainAddsNoCall)
{
    ASSERT_EQ(decodeIntoTheStore(), 0);
    const std::vector<StoredCall> first = CallStore(store_).search({});
    ASSERT_EQ(decodeIntoTheStore(), 0);
    const std::vector<StoredCall> second = CallStore(store_).search({});
    ASSERT_EQ(second.size(), first.size());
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
    EXPECT_EQ(exitStatus(std::string(E1CALLS_PATH) + " --verify --store " + store_.string()), 0);
}

TEST_F(E1DecodeStoreTest, AStoreThatCannotBeWrittenExitsWithThree)
{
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
    const auto run = [&](const std::string &arguments) {
        return e1::test::runCommand("TZ=UTC " + std::string(E1CALLS_PATH) + " --store " +
                                        store_.string() + " " + arguments,
                                    folder_ / "stderr.txt");
    };
    const auto listed = run("");
    ASSERT_EQ(listed.status, 0) << listed.err;
    const auto csv = e1::test::lines(listed.out);
    ASSERT_EQ(csv.size(), 4u);
    EXPECT_TRUE(csv[0].ends_with(",metering_pulses,variant")) << csv[0];
    EXPECT_TRUE(csv[1].ends_with(",0,cn")) << csv[1];
    EXPECT_TRUE(csv[2].ends_with(",0,mx")) << csv[2];
    EXPECT_TRUE(csv[3].ends_with(",0,mx")) << csv[3];
    const std::vector<StoredCall> found = CallStore(store_).search({});
    ASSERT_EQ(found.size(), 3u);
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
    for (std::string name, value;
         std::getline(names, name, ',') && std::getline(values, value, ',');)
        figure[name] = value;
    EXPECT_EQ(figure["seizures"], "3");
    EXPECT_EQ(figure["busy"], "1");
    EXPECT_EQ(figure["unallocated"], "1");
    EXPECT_EQ(figure["other_b"], "1");
    EXPECT_EQ(figure["no_answer"], "0");
}

} // namespace
} // namespace calls
