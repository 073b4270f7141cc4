// SPDX-License-Identifier: Apache-2.0
// The capture service's e1decode (--follow --record --store) on a capture
// being written, when it is killed at random moments and started again,
// and when its disk fills up and is freed: every call of the capture ends
// up in the store once, each recording it has is whole and named by its
// call, and no other file is left.
#include "e1decoderun.h"
#include "filebytes.h"
#include "smalldisk.h"
#include "storefixture.h"

#include "callrecord/utctime.h"
#include "callstore/callstore.h"
#include "callstore/integrity.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <thread>

namespace e1::test {
namespace {

using namespace std::chrono_literals;

// Answered calls with a tone from the caller, `count` of them from `at` s,
// one every 0.9 s across the channels.
std::string callsFrom(double at, int count, int firstChannel)
{
    std::string calls;
    for (int i = 0; i < count; ++i) {
        if (!calls.empty())
            calls += ",\n";
        calls += R"({"channel": )" + std::to_string(firstChannel + i) + R"(, "at": )" +
                 std::to_string(at + 0.9 * i) + R"(, "ani": "11400412)" + std::to_string(10 + i) +
                 R"(", "dnis": "2000", "ring": 0.5, "hold": )" + std::to_string(2 + i % 4) +
                 R"(, "callerAudio": {"type": "tone", "frequency": 700}})";
    }
    return calls;
}

std::string planOf(const std::string &calls)
{
    return R"({"start": "2026-12-14T09:31:05Z", "calls": [)" + calls + "]}";
}

// A call as both runs must have it, and its recording's hash.
struct Kept
{
    std::string call;
    std::string recording;
    std::string sha256;
    bool operator<(const Kept &other) const { return call < other.call; }
};

// Every call of a store: its channel, seizure, answer and end, with the
// recording's name (not its folder) and hash.
std::vector<Kept> keptIn(const std::filesystem::path &store)
{
    std::vector<Kept> kept;
    calls::CallQuery all;
    all.limit = 100'000;
    for (const calls::StoredCall &stored : calls::CallStore(store).search(all)) {
        const calls::CallRecord &call = stored.call;
        kept.push_back({std::to_string(call.channel) + " " + calls::formatUtc(call.seizure) + " " +
                            (call.answer ? calls::formatUtc(*call.answer) : "") + " " +
                            (call.end ? calls::formatUtc(*call.end) : "open"),
                        std::filesystem::path(call.recording).filename().string(),
                        stored.recordingSha256});
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

std::set<std::string> filesIn(const std::filesystem::path &folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder, error))
        names.insert(entry.path().lexically_relative(folder).generic_string());
    return names;
}

// The recordings the store's calls name, as filesIn() lists them.
std::set<std::string> recordingsNamed(const std::filesystem::path &store,
                                      const std::filesystem::path &folder)
{
    std::set<std::string> names;
    calls::CallQuery all;
    all.limit = 100'000;
    for (const calls::StoredCall &stored : calls::CallStore(store).search(all)) {
        if (!stored.call.recording.empty())
            names.insert((store.parent_path() / stored.call.recording)
                             .lexically_relative(folder)
                             .generic_string());
    }
    return names;
}

// A column of the calls, by their seizure, where the store's own API has
// no reader: what a site keeps for itself.
std::map<std::string, std::string> columnOf(const std::filesystem::path &store,
                                            const std::string &column)
{
    std::map<std::string, std::string> values;
    sqlite3 *db = nullptr;
    sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, ("SELECT start, coalesce(" + column + ", '') FROM calls").c_str(), -1,
                       &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW)
        values[reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))] =
            reinterpret_cast<const char *>(sqlite3_column_text(statement, 1));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return values;
}

std::int64_t callsIn(const std::filesystem::path &store)
{
    try {
        return calls::CallStore(store, calls::CallStore::OpenMode::ReadOnly).count({}).calls;
    } catch (const calls::StoreError &) {
        return 0;
    }
}

// Looks until the condition holds; false after 60 s (a guard against
// hanging, not a measure).
bool eventually(const std::function<bool()> &condition)
{
    const auto giveUp = std::chrono::steady_clock::now() + 60s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// A capture written whole elsewhere, and given to its followed path a
// part at a time, as the tracer's recorder writes it.
class CaptureBeingWritten
{
public:
    CaptureBeingWritten(const std::filesystem::path &whole, std::filesystem::path followed)
        : bytes_(fileBytes(whole)), followed_(std::move(followed))
    {
        std::ofstream(followed_, std::ios::binary | std::ios::trunc);
    }
    // Writes up to the fraction of the whole.
    void writeTo(double fraction)
    {
        const auto upTo = static_cast<std::size_t>(static_cast<double>(bytes_.size()) * fraction);
        if (upTo <= written_)
            return;
        std::ofstream(followed_, std::ios::binary | std::ios::app)
            .write(bytes_.data() + written_, static_cast<std::streamsize>(upTo - written_));
        written_ = upTo;
    }

private:
    std::string bytes_;
    std::filesystem::path followed_;
    std::size_t written_ = 0;
};

class NothingLostTest : public E1DecodeTest
{
protected:
    // Writes the whole capture, and the store and recordings a run over it
    // whole makes, which the followed runs must end up with.
    void writeCapture(const std::string &plan)
    {
        ASSERT_EQ(run("--write-capture " + writePlan(plan).string() + " " + whole_.string()).status,
                  0);
        ASSERT_EQ(run("--record " + (folder_ / "reference" / "rec").string() + " --store " +
                      (folder_ / "reference" / "calls.db").string() + " " + whole_.string())
                      .status,
                  0);
        reference_ = keptIn(folder_ / "reference" / "calls.db");
    }
    std::unique_ptr<Background> follow(const std::filesystem::path &recordings,
                                       const std::filesystem::path &store)
    {
        Background::Setting setting;
        setting.errors = folder_ / ("stderr-" + std::to_string(runs_++) + ".txt");
        return std::make_unique<Background>(
            std::vector<std::string>{E1DECODE_PATH, "--follow", "--record", recordings.string(),
                                     "--store", store.string(), capture_.string()},
            setting);
    }
    std::string errors() const
    {
        std::string all;
        for (int i = 0; i < runs_; ++i)
            all += fileBytes(folder_ / ("stderr-" + std::to_string(i) + ".txt"));
        return all;
    }
    // What a store and its folder must hold once the whole capture went
    // through: the reference's calls, each recording named by its call and
    // nothing else in the folder.
    void expectEverythingOnce(const std::filesystem::path &store,
                              const std::filesystem::path &recordings)
    {
        const std::vector<Kept> kept = keptIn(store);
        ASSERT_EQ(kept.size(), reference_.size()) << errors();
        for (std::size_t i = 0; i < kept.size(); ++i)
            EXPECT_EQ(kept[i].call, reference_[i].call) << i;
        EXPECT_EQ(filesIn(recordings), recordingsNamed(store, recordings));
        EXPECT_TRUE(
            calls::verifyRecordings(calls::CallStore(store), store.parent_path()).problems.empty());
    }

    std::filesystem::path whole_ = folder_ / "whole.e1cap";
    std::vector<Kept> reference_;
    int runs_ = 0;
};

// Killed at random moments while the capture is written (a seed of its own:
// the same moments each run), then started again as the service restarts.
TEST_F(NothingLostTest, RestartsAfterKillsLoseAndDoubleNothing)
{
    writeCapture(planOf(callsFrom(0.3, 30, 1) + ",\n" + callsFrom(28, 20, 1)));
    const auto recordings = folder_ / "site" / "rec";
    const auto store = folder_ / "site" / "calls.db";
    std::filesystem::create_directories(store.parent_path());
    CaptureBeingWritten capture(whole_, capture_);
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> pause(50, 700);
    constexpr int kKills = 10;
    auto e1decode = follow(recordings, store);
    for (int kill = 1; kill <= kKills; ++kill) {
        const std::int64_t before = callsIn(store);
        capture.writeTo(static_cast<double>(kill) / (kKills + 1));
        // Killed once this run has stored a call of its own, however slowly
        // it starts (under a sanitizer), so that the next one resumes.
        eventually([&] { return callsIn(store) > before; });
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        e1decode->kill();
        e1decode = follow(recordings, store);
    }
    capture.writeTo(1.0);
    const auto expected = static_cast<std::int64_t>(reference_.size());
    EXPECT_TRUE(eventually([&] { return callsIn(store) >= expected; })) << errors();
    EXPECT_EQ(e1decode->stopAndWait(SIGTERM), 0) << errors();

    expectEverythingOnce(store, recordings);
    EXPECT_TRUE(calls::CallStore(store).recordingsBegun(capture_.string()).empty());
    // Each recording is the whole call's, as a run over the capture whole
    // made it.
    const std::vector<Kept> kept = keptIn(store);
    for (std::size_t i = 0; i < kept.size() && i < reference_.size(); ++i) {
        EXPECT_EQ(kept[i].recording, reference_[i].recording) << kept[i].call;
        EXPECT_EQ(kept[i].sha256, reference_[i].sha256) << kept[i].call;
    }
    const std::string told = errors();
    EXPECT_NE(told.find("resumed at offset"), std::string::npos) << told;
    EXPECT_EQ(told.find("is decoded from its start"), std::string::npos) << told;
}

// Another recording put at the capture's path since the last run followed
// it (the tracer's recorder started again) is decoded from its start, not
// from where the last run had got to in the other.
TEST_F(NothingLostTest, AnotherCaptureAtThePathIsDecodedFromItsStart)
{
    writeCapture(planOf(callsFrom(0.3, 4, 1)));
    const auto recordings = folder_ / "site" / "rec";
    const auto store = folder_ / "site" / "calls.db";
    std::filesystem::copy_file(whole_, capture_);
    auto e1decode = follow(recordings, store);
    EXPECT_TRUE(eventually([&] { return callsIn(store) >= 4; })) << errors();
    EXPECT_EQ(e1decode->stopAndWait(SIGTERM), 0) << errors();

    ASSERT_EQ(run("--write-capture " +
                  writePlan(R"({"start": "2026-12-15T10:00:00Z", "calls": [)" +
                            callsFrom(0.3, 2, 5) + "]}")
                      .string() +
                  " " + capture_.string())
                  .status,
              0);
    e1decode = follow(recordings, store);
    EXPECT_TRUE(eventually([&] { return callsIn(store) >= 6; })) << errors();
    EXPECT_EQ(e1decode->stopAndWait(SIGTERM), 0) << errors();
    EXPECT_NE(errors().find("e1decode: " + capture_.string() +
                            " is not the capture the store last followed there; it is decoded "
                            "from its start\n"),
              std::string::npos)
        << errors();
    EXPECT_EQ(filesIn(recordings), recordingsNamed(store, recordings));
}

// The disk of the store and the recordings fills up while calls go on, and
// is freed: the calls meanwhile are kept without recordings, saying why, and
// recording resumes; the outage of the recordings is told once.
TEST_F(NothingLostTest, AFullDiskFilledAndFreedKeepsEveryCall)
{
    SmallDisk disk(24 * 1024 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "a full disk needs a tmpfs of the test's own: " << disk.whyNot();
    // Three groups of calls: before the disk fills, while it is full, after
    // it is freed.
    writeCapture(
        planOf(callsFrom(0.3, 6, 1) + ",\n" + callsFrom(14, 6, 7) + ",\n" + callsFrom(30, 6, 13)));
    const auto recordings = disk / "rec";
    const auto store = disk / "calls.db";
    CaptureBeingWritten capture(whole_, capture_);
    capture.writeTo(0.33);
    auto e1decode = follow(recordings, store);
    EXPECT_TRUE(eventually([&] { return callsIn(store) >= 6; })) << errors();

    disk.fill();
    capture.writeTo(0.66);
    EXPECT_TRUE(e1decode->readUntil(",12,incoming,")) << errors();
    // The calls of the full disk end on it: their recordings failed.
    std::this_thread::sleep_for(500ms);
    disk.free();
    capture.writeTo(1.0);
    const auto expected = static_cast<std::int64_t>(reference_.size());
    EXPECT_TRUE(eventually([&] { return callsIn(store) >= expected; })) << errors();
    EXPECT_EQ(e1decode->stopAndWait(SIGTERM), 0) << errors();

    expectEverythingOnce(store, recordings);
    const auto recorded = columnOf(store, "recording");
    const auto failures = columnOf(store, "recording_failure");
    int without = 0;
    for (const auto &[start, recording] : recorded) {
        const bool meanwhile = start >= "2026-12-14T09:31:19" && start < "2026-12-14T09:31:35";
        EXPECT_EQ(recording.empty(), meanwhile) << start << ": " << failures.at(start);
        if (recording.empty()) {
            ++without;
            EXPECT_NE(failures.at(start).find("No space left on device"), std::string::npos)
                << failures.at(start);
        } else {
            EXPECT_EQ(failures.at(start), "") << start;
        }
    }
    EXPECT_EQ(without, 6);
    const std::string told = errors();
    const std::string outage = "calls go on without their recordings until one can be written";
    EXPECT_NE(told.find(outage), std::string::npos) << told;
    EXPECT_EQ(told.find(outage), told.rfind(outage)) << told;
    EXPECT_NE(told.find("e1decode: recordings are written again in " + recordings.string()),
              std::string::npos)
        << told;
}

} // namespace
} // namespace e1::test
