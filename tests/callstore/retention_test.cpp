// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "storefixture.h"

#include "callrecord/utctime.h"
#include "callstore/callstore.h"
#include "callstore/retention.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>

#include <sys/mount.h>

namespace calls {
namespace {

using test::at;

// Five recorded calls a day apart, each 1000 bytes in its hour folder; the
// sweep runs on 2026-12-20 at noon.
const Time kNow = at("2026-12-20T12:00:00Z");

struct Recorded
{
    std::string seizure;
    std::string path;
};

const std::vector<Recorded> kRecorded = {
    {"2026-12-10T08:15:00Z", "08/GLogger01-20261210_081500.wav"},
    {"2026-12-11T09:15:00Z", "09/GLogger01-20261211_091500.wav"},
    {"2026-12-12T09:45:00Z", "09/GLogger02-20261212_094500.wav"},
    {"2026-12-15T10:15:00Z", "10/GLogger01-20261215_101500.wav"},
    {"2026-12-19T11:15:00Z", "11/GLogger01-20261219_111500.wav"},
};

class RetentionTest : public ::testing::Test
{
protected:
    RetentionTest()
    {
        for (const Recorded &recorded : kRecorded) {
            CallRecord call = test::answeredCall(recorded.seizure, 1, "1155501234", "2000");
            call.recording = recorded.path;
            ids_.push_back(store_.add("Matriz", call).id);
            test::writeFile(root_ / recorded.path, std::string(1000, 'r'));
        }
    }

    SweepResult sweep(RetentionPolicy policy, const RecordingOpen &isOpen = noneOpen)
    {
        return sweepRecordings(store_, root_, policy, kNow, isOpen);
    }

    // Which of kRecorded are still on disk, and which the store marks
    // removed, by index.
    std::set<std::size_t> onDisk() const
    {
        std::set<std::size_t> found;
        for (std::size_t i = 0; i < kRecorded.size(); ++i)
            if (std::filesystem::exists(root_ / kRecorded[i].path))
                found.insert(i);
        return found;
    }
    std::set<std::size_t> markedRemoved() const
    {
        std::set<std::size_t> marked;
        for (std::size_t i = 0; i < ids_.size(); ++i) {
            const auto call = store_.call(ids_[i]);
            if (call->recordingRemoved) {
                EXPECT_EQ(*call->recordingRemoved, kNow);
                marked.insert(i);
            }
        }
        return marked;
    }

    static bool noneOpen(const std::string &) { return false; }

    static std::filesystem::path madeFolder(const std::filesystem::path &folder)
    {
        std::filesystem::create_directories(folder);
        return folder;
    }

    test::TempFolder folder_;
    // The window's data folder: the store beside the hour folders.
    std::filesystem::path root_ = madeFolder(folder_ / "data");
    CallStore store_{root_ / "Chamadas.db", CallStore::OpenMode::CreateIfMissing};
    std::vector<std::int64_t> ids_;
};

struct PolicyCase
{
    std::string name;
    RetentionPolicy policy;
    std::set<std::size_t> removed;
};

class RetentionPolicyTest : public RetentionTest, public ::testing::WithParamInterface<PolicyCase>
{
};

TEST_P(RetentionPolicyTest, RemovesTheOldestFirstAndMarksThem)
{
    const SweepResult result = sweep(GetParam().policy);
    const std::set<std::size_t> &removed = GetParam().removed;
    EXPECT_EQ(result.files, static_cast<std::int64_t>(removed.size()));
    EXPECT_EQ(result.bytes, 1000 * removed.size());
    EXPECT_TRUE(result.failures.empty());
    EXPECT_EQ(markedRemoved(), removed);
    for (std::size_t i = 0; i < kRecorded.size(); ++i)
        EXPECT_NE(onDisk().contains(i), removed.contains(i)) << kRecorded[i].path;
    // The calls stay.
    EXPECT_EQ(store_.count({}).calls, 5);
    // A second sweep has nothing left to do.
    EXPECT_EQ(sweep(GetParam().policy).files, 0);
}

RetentionPolicy days(int count)
{
    return {count, std::nullopt};
}

RetentionPolicy gigabytes(double size)
{
    return {std::nullopt, size};
}

INSTANTIATE_TEST_SUITE_P(
    Policies, RetentionPolicyTest,
    ::testing::Values(PolicyCase{"NoRule", {}, {}}, PolicyCase{"SevenDays", days(7), {0, 1, 2}},
                      PolicyCase{"NineDays", days(9), {0, 1}},
                      PolicyCase{"ThirtyDays", days(30), {}},
                      PolicyCase{"ZeroDays", days(0), {0, 1, 2, 3, 4}},
                      PolicyCase{"ThreeThousandBytes", gigabytes(3e-6), {0, 1}},
                      PolicyCase{"JustUnderTheTotal", gigabytes(4.999e-6), {0}},
                      PolicyCase{"TheTotal", gigabytes(5e-6), {}},
                      PolicyCase{"NoBytes", gigabytes(0), {0, 1, 2, 3, 4}},
                      PolicyCase{"DaysThenSize", {9, 2e-6}, {0, 1, 2}},
                      PolicyCase{"SizeThenDays", {7, 4e-6}, {0, 1, 2}}),
    byName);

TEST_F(RetentionTest, HourFoldersLeftEmptyGo)
{
    sweep(days(7));
    EXPECT_FALSE(std::filesystem::exists(root_ / "08"));
    // 09 is empty once both its recordings are gone; 10 still holds one.
    EXPECT_FALSE(std::filesystem::exists(root_ / "09"));
    EXPECT_TRUE(std::filesystem::exists(root_ / "10"));
    EXPECT_TRUE(std::filesystem::exists(root_ / "Chamadas.db"));
}

TEST_F(RetentionTest, ARecordingStillBeingWrittenIsSpared)
{
    const std::string open = kRecorded[0].path;
    const SweepResult result =
        sweep(gigabytes(3e-6), [&](const std::string &path) { return path == open; });
    // The next oldest go instead, until the rest fit.
    EXPECT_EQ(markedRemoved(), (std::set<std::size_t>{1, 2}));
    EXPECT_EQ(onDisk(), (std::set<std::size_t>{0, 3, 4}));
    EXPECT_EQ(result.files, 2);
}

TEST_F(RetentionTest, ARecordingAlreadyGoneIsMarkedToo)
{
    std::filesystem::remove(root_ / kRecorded[1].path);
    const SweepResult result = sweep(days(7));
    EXPECT_EQ(result.files, 2);
    EXPECT_EQ(markedRemoved(), (std::set<std::size_t>{0, 1, 2}));
    EXPECT_TRUE(result.failures.empty());
}

// Each recording is marked removed while its file is still there: a check
// of the recordings meanwhile (e1calls --verify) finds it either kept or
// marked, never missing.
TEST_F(RetentionTest, MarksEachRecordingBeforeItsFileGoes)
{
    std::vector<std::string> marks;
    const SweepResult result = sweepRecordings(
        std::as_const(store_), root_, days(7), kNow, noneOpen,
        [&](const std::vector<std::int64_t> &ids, std::optional<Time> when) {
            for (const std::int64_t id : ids) {
                const std::string path = store_.call(id)->call.recording;
                marks.push_back(path +
                                (std::filesystem::exists(root_ / path) ? " there" : " gone"));
                store_.markRecordingRemoved(id, *when);
            }
        });
    EXPECT_EQ(result.files, 3);
    EXPECT_EQ(marks,
              (std::vector<std::string>{kRecorded[0].path + " there", kRecorded[1].path + " there",
                                        kRecorded[2].path + " there"}));
    EXPECT_EQ(onDisk(), (std::set<std::size_t>{3, 4}));
}

// A file that cannot be removed (here a mount point, which even the
// superuser cannot unlink) stays, and so does its recording in the store:
// the next sweep tries again.
TEST_F(RetentionTest, ARecordingWhoseFileCannotBeRemovedIsKept)
{
    const auto pinned = root_ / kRecorded[1].path;
    test::writeFile(folder_ / "pin", "pin");
    if (::mount((folder_ / "pin").c_str(), pinned.c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "pinning a file needs a bind mount: " << std::strerror(errno);
    const SweepResult result = sweep(days(7));
    ::umount2(pinned.c_str(), MNT_DETACH);
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures[0],
              "cannot remove " + kRecorded[1].path + ": " + std::strerror(EBUSY));
    EXPECT_EQ(result.files, 2);
    EXPECT_EQ(markedRemoved(), (std::set<std::size_t>{0, 2}));
    EXPECT_EQ(onDisk(), (std::set<std::size_t>{1, 3, 4}));
}

// A recording path the store holds that would lead out of the recordings'
// folder: the file outside stays, the call is not marked, the sweep says so.
struct Escape
{
    std::string name;
    // Returns a path that leads to `outside` (the file that must stay).
    std::function<std::string(const std::filesystem::path &root,
                              const std::filesystem::path &outside)>
        prepare;
};

class EscapeTest : public RetentionTest, public ::testing::WithParamInterface<Escape>
{
};

TEST_P(EscapeTest, IsNeverFollowed)
{
    const auto outside = folder_ / "elsewhere" / "precious.wav";
    test::writeFile(outside, "not a recording");
    CallRecord call = test::answeredCall("2026-12-01T08:00:00Z", 2, "1", "2");
    call.recording = GetParam().prepare(root_, outside);
    const auto id = store_.add("Matriz", call).id;

    const SweepResult result = sweep(days(7));
    EXPECT_TRUE(std::filesystem::exists(outside));
    EXPECT_FALSE(store_.call(id)->recordingRemoved);
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures[0].rfind("cannot remove " + call.recording + ": ", 0), 0u)
        << result.failures[0];
    // The others went as usual.
    EXPECT_EQ(result.files, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, EscapeTest,
    ::testing::Values(
        Escape{"FolderLinkedOutside",
               [](const auto &root, const auto &outside) {
                   std::filesystem::create_directory_symlink(outside.parent_path(),
                                                             root / "linked");
                   return "linked/precious.wav";
               }},
        Escape{"FileLinkedOutside",
               [](const auto &root, const auto &outside) {
                   std::filesystem::create_symlink(outside, root / "08" / "precious.wav");
                   return "08/precious.wav";
               }},
        Escape{"UpAndOut", [](const auto &, const auto &) { return "../elsewhere/precious.wav"; }},
        Escape{"UpInTheMiddle",
               [](const auto &, const auto &) { return "08/../../elsewhere/precious.wav"; }},
        Escape{"Absolute", [](const auto &, const auto &outside) { return outside.string(); }}),
    byName);

// The bytes of every recording under a folder.
std::uintmax_t recordedBytes(const std::filesystem::path &root)
{
    std::uintmax_t bytes = 0;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root))
        bytes += entry.path().extension() == ".wav" ? entry.file_size() : 0;
    return bytes;
}

// Hours of traffic on a disk whose free space is the size the retention
// keeps plus a little more than ten minutes of recordings: with a sweep
// every ten minutes, as the window runs them, no recording ever finds the
// disk full, the recordings kept are the newest, and every call stays.
TEST(RetentionOverHours, KeepsRecordingGoingOnADiskThatWouldFill)
{
    constexpr std::uintmax_t kRecordingBytes = 48 * 1024;
    constexpr int kCallsPerSweep = 12; // a call every 50 s
    constexpr int kSweeps = 8 * 6;     // eight hours, across midnight
    constexpr std::uintmax_t kKept = 2 * 1024 * 1024;
    constexpr std::uintmax_t kFreeSpace = kKept + (kCallsPerSweep + 1) * kRecordingBytes;
    const RetentionPolicy policy{std::nullopt, static_cast<double>(kKept) / 1e9};

    test::TempFolder folder;
    const std::filesystem::path root = folder / "data";
    std::filesystem::create_directories(root);
    CallStore store(root / "Chamadas.db", CallStore::OpenMode::CreateIfMissing);
    std::uintmax_t onDisk = 0;
    int failed = 0;
    std::vector<std::int64_t> ids;
    Time now = at("2026-12-20T20:00:00Z");
    for (int sweep = 0; sweep < kSweeps; ++sweep) {
        for (int i = 0; i < kCallsPerSweep; ++i) {
            const std::string seizure = formatUtc(now + seconds(50 * i));
            CallRecord call = test::answeredCall(seizure, i % 30 + 1, "1155501234", "2000");
            call.recording = seizure.substr(11, 2) + "/call" + std::to_string(ids.size()) + ".wav";
            if (onDisk + kRecordingBytes > kFreeSpace) {
                ++failed;
                call.recording.clear();
            } else {
                test::writeFile(root / call.recording, std::string(kRecordingBytes, 'r'));
                onDisk += kRecordingBytes;
            }
            ids.push_back(store.add("Matriz", call).id);
        }
        now += seconds(600);
        const SweepResult swept =
            sweepRecordings(store, root, policy, now, [](const std::string &) { return false; });
        EXPECT_TRUE(swept.failures.empty()) << swept.failures.front();
        onDisk = recordedBytes(root);
        ASSERT_LE(onDisk, kKept) << "after sweep " << sweep;
    }

    EXPECT_EQ(failed, 0) << "recordings that found the disk full";
    EXPECT_EQ(store.count({}, INT64_MAX).calls, static_cast<std::int64_t>(ids.size()));
    const std::size_t kept = kKept / kRecordingBytes;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const auto call = store.call(ids[i]);
        ASSERT_TRUE(call);
        EXPECT_EQ(call->recordingRemoved.has_value(), i + kept < ids.size()) << "call " << i;
    }
}

} // namespace
} // namespace calls
