// SPDX-License-Identifier: Apache-2.0
// Older recordings re-encoded in place: what is re-encoded and what is left,
// the hashes, the outbox, and a run killed at any moment or on a full disk.
#include "smalldisk.h"
#include "storefixture.h"

#include "audiofile/formats.h"
#include "callrecord/utctime.h"
#include "callstore/integrity.h"
#include "callstore/transcode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace calls {
namespace {

using test::at;

// Puts recordings into a real store in a temporary folder, re-encodes them there, then checks the
// store and the files against each other. The fixture writes a sound, adds its call with the
// file's SHA-256 and marks both as sent, so that a re-encoding can be told by the call being
// unsent again. Runs take this fixed time as the present, which makes age limits and the time of
// replacement exact. The tests then compare paths, hashes and the files in the folder, after runs
// that ended, were killed or met a full disk.
const Time kNow = at("2027-01-20T12:00:00Z");

// A second of a tone and its silence, `seconds` long, as a call's sound.
std::vector<std::int16_t> sound(std::size_t seconds, int channels)
{
    // Samples are interleaved, 8000 a second for each channel: 3 seconds of stereo make 48000. In
    // each second samples 0 to 4999 are tone and 5000 to 7999 zeros. The channel number shifts the
    // phase, so swapped channels would not compare equal. The result depends on nothing but the
    // arguments, so a test can call this again to get the expected samples.
    std::vector<std::int16_t> samples;
    for (std::size_t i = 0; i < seconds * 8000; ++i)
        for (int channel = 0; channel < channels; ++channel)
            samples.push_back(static_cast<std::int16_t>(
                i % 8000 < 5000 ? 6000 * std::sin(0.3 * static_cast<double>(i) + channel) : 0));
    return samples;
}

// Holds a folder and an open store, both new for each test. Recordings are named in the store by
// their path relative to root_, so the same path serves for the store, the files and the
// expectations.
class Transcode : public ::testing::Test
{
protected:
    // A call seized at `seizure` recorded in `code` at `path`, closed and
    // hashed, and acknowledged by the archive with its recording.
    std::int64_t recorded(const std::string &seizure, const std::string &path, const char *code,
                          int channels = 1)
    {
        const auto file = root_ / path;
        std::filesystem::create_directories(file.parent_path());
        std::error_code error;
        auto writer = audiofile::formatWithCode(code)->make(file, {.channels = channels}, error);
        EXPECT_NE(writer, nullptr) << error.message();
        // The file has to be closed before sha256OfFile reads it below, or the store would keep
        // the hash of an unfinished file.
        EXPECT_TRUE(writer->append(sound(3, channels)) && writer->close());
        CallRecord call = test::answeredCall(seizure, 1, "1155501234", "2000");
        call.recording = path;
        const auto id = store_.add("Matriz", call, sha256OfFile(file)).id;
        // Read back from the store, so that the marks below are given the call and the hash as
        // they were stored.
        const auto stored = *store_.call(id);
        store_.markSent({stored}, at("2027-01-01T00:00:00Z"));
        store_.markRecordingSent({id, path, stored.recordingSha256}, at("2027-01-01T00:00:00Z"));
        return id;
    }

    // Passing kNow as `seizedBefore` takes in every call a test has recorded, as they were all
    // seized earlier; an earlier time leaves the younger ones alone.
    TranscodeReport run(const char *code, Time seizedBefore, int bitrate = 0)
    {
        return transcodeRecordings(store_, root_,
                                   {audiofile::formatWithCode(code), bitrate, seizedBefore}, kNow,
                                   [](const Transcoded &) {});
    }

    // Every file below the root, relative to it.
    std::set<std::string> files() const
    {
        // The store's own file, and those whose names begin with its name and a dash, are left
        // out, since they share the root with the recordings. A set makes the comparison
        // independent of the order in which the folder is listed.
        std::set<std::string> found;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(root_))
            if (entry.is_regular_file() && entry.path().filename() != "Chamadas.db" &&
                !entry.path().filename().string().starts_with("Chamadas.db-"))
                found.insert(entry.path().lexically_relative(root_).generic_string());
        return found;
    }

    // The order of these three members matters: root_ is initialised from folder_, and store_ from
    // root_. The store is opened at construction, so a test that later changes root_ moves the
    // recordings only.
    test::TempFolder folder_;
    std::filesystem::path root_ = folder_.path();
    CallStore store_{root_ / "Chamadas.db", CallStore::OpenMode::CreateIfMissing};
};

TEST_F(Transcode, OlderRecordingsTakeTheFormatTheirHashAndKeepTheOldHash)
{
    const auto old = recorded("2026-12-10T08:15:00Z", "08/GLogger01-20261210_081500.wav", "wav");
    const auto flac = recorded("2026-12-11T09:15:00Z", "09/GLogger01-20261211_091500.flac", "flac");
    const auto young = recorded("2027-01-15T10:15:00Z", "10/GLogger01-20270115_101500.wav", "wav");
    // Taken before the run, which replaces them in the store.
    const std::string oldSha256 = store_.call(old)->recordingSha256;
    const std::string flacSha256 = store_.call(flac)->recordingSha256;

    // Thirty days before kNow is noon on 21 December 2026: the calls of 10 and 11 December are
    // older, the one of 15 January is not.
    const auto report = run("opus", kNow - seconds(30 * 24 * 3600));
    EXPECT_EQ(report.files, 2);
    EXPECT_TRUE(report.problems.empty());
    EXPECT_EQ(report.stoppedBy, "");
    // Less than half the size in total, although one of the two files was compressed already.
    EXPECT_LT(report.nowBytes * 2, report.wasBytes);
    EXPECT_EQ(files(), (std::set<std::string>{"08/GLogger01-20261210_081500.opus",
                                              "09/GLogger01-20261211_091500.opus",
                                              "10/GLogger01-20270115_101500.wav"}));
    for (const auto &[id, was] : {std::pair{old, oldSha256}, std::pair{flac, flacSha256}}) {
        const StoredCall call = *store_.call(id);
        EXPECT_TRUE(call.call.recording.ends_with(".opus"));
        EXPECT_EQ(call.recordingSha256, sha256OfFile(root_ / call.call.recording));
        EXPECT_EQ(call.recordingReplacedSha256, was);
        EXPECT_EQ(call.recordingReplaced, kNow);
    }
    // Both go to the archive again, their recordings after them.
    std::set<std::int64_t> unsent;
    for (const StoredCall &call : store_.unsentCalls(10))
        unsent.insert(call.id);
    // The fixture had marked all three calls as sent, so these two are unsent because of the run,
    // and the young one must not be among them.
    EXPECT_EQ(unsent, (std::set<std::int64_t>{old, flac}));
    EXPECT_EQ(store_.call(young)->recordingReplacedSha256, "");
    const VerifyReport verified = verifyRecordings(store_, root_);
    EXPECT_TRUE(verified.problems.empty());
    EXPECT_TRUE(verified.orphans.empty());
}

TEST_F(Transcode, ReEncodedAgainTheOldHashIsStillTheFirstRecordings)
{
    const auto id = recorded("2026-12-10T08:15:00Z", "08/a.wav", "wav");
    const std::string first = store_.call(id)->recordingSha256;
    ASSERT_EQ(run("flac", kNow).files, 1);
    EXPECT_EQ(store_.call(id)->call.recording, "08/a.flac");
    // The second run starts from the FLAC file, whose own hash must not take the place of the
    // first one: the hash kept is that of the WAV as it was recorded.
    ASSERT_EQ(run("opus", kNow).files, 1);
    EXPECT_EQ(store_.call(id)->call.recording, "08/a.opus");
    EXPECT_EQ(store_.call(id)->recordingReplacedSha256, first);
    EXPECT_EQ(run("flac", kNow).files, 0) << "an Opus recording is lossy: it stays as it is";
}

// FLAC is lossless: the re-encoded recording holds every sample the WAV
// did.
TEST_F(Transcode, IntoFlacEverySampleStays)
{
    const auto id = recorded("2026-12-10T08:15:00Z", "08/a.wav", "wav", 2);
    ASSERT_EQ(run("flac", kNow).files, 1);
    const int descriptor = ::open((root_ / "08/a.flac").c_str(), O_RDONLY | O_CLOEXEC);
    std::string problem;
    const auto reader = audiofile::formatWithCode("flac")->read(descriptor, problem);
    ASSERT_NE(reader, nullptr) << problem;
    EXPECT_EQ(reader->channels(), 2);
    // Ten more than the 48000 samples expected, so that a file holding too many would show. Cut to
    // the count read, the vector then compares in length as well as in content.
    std::vector<std::int16_t> samples(3 * 8000 * 2 + 10);
    samples.resize(reader->read(samples));
    EXPECT_EQ(samples, sound(3, 2));
    EXPECT_EQ(store_.call(id)->call.recording, "08/a.flac");
}

TEST_F(Transcode, WhatCannotBeTrustedOrFoundIsLeftAsItIsAndTold)
{
    const auto changed = recorded("2026-12-10T08:15:00Z", "08/changed.wav", "wav");
    const auto missing = recorded("2026-12-10T08:16:00Z", "08/missing.wav", "wav");
    const auto stereo = recorded("2026-12-10T08:17:00Z", "08/stereo.wav", "wav", 2);
    // The store still holds the hash of the sound first written, so the file no longer matches it.
    test::writeFile(root_ / "08/changed.wav", "RIFF, but not what was recorded");
    std::filesystem::remove(root_ / "08/missing.wav");

    // 16 kb/s lies within the range for mono but below the 24 that stereo needs, so the bitrate is
    // the reason given for the stereo recording alone.
    const auto report = run("opus", kNow, 16);
    EXPECT_EQ(report.files, 0);
    EXPECT_EQ(report.problems,
              (std::vector<std::string>{
                  "08/changed.wav: differs from its hash; left as it is",
                  "08/missing.wav: missing; left as it is",
                  "08/stereo.wav: opus stereo takes 24 to 128 kb/s, not 16; opus: 6 to 64 kb/s "
                  "mono (16 by default), 24 to 128 kb/s stereo (24 by default); left as it is"}));
    for (const auto id : {changed, missing, stereo})
        EXPECT_TRUE(store_.call(id)->call.recording.ends_with(".wav"));
    EXPECT_EQ(files(), (std::set<std::string>{"08/changed.wav", "08/stereo.wav"}));
}

// A run killed at any moment leaves every call naming a whole recording of
// its hash, no file that no call names once the next run has gone, and the
// next run finishes the work.
TEST_F(Transcode, KilledAtAnyMomentNothingIsLostAndTheNextRunFinishes)
{
    for (int call = 0; call < 12; ++call)
        recorded("2026-12-10T08:" + std::to_string(10 + call) + ":00Z",
                 "08/call" + std::to_string(call) + ".wav", "wav");
    const auto store = root_ / "Chamadas.db";
    bool finished = false;
    // The delays double from 1 to 2048 ms, twelve runs at most, each starting from what the killed
    // one before it left. The loop ends early once a child gets to its end.
    for (int delayMs = 1; !finished && delayMs < 4000; delayMs *= 2) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child opens the store for itself instead of using the store_ it inherited
            // through the fork. It leaves by _exit, which runs no destructors, so its copies of
            // the fixture's objects are not torn down while the parent still uses the folder.
            CallStore own(store);
            transcodeRecordings(own, root_, {audiofile::formatWithCode("opus"), 0, kNow}, kNow,
                                [](const Transcoded &) {});
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // True only if the child reached _exit before the signal. Killing a child that has ended
        // already does no harm, as its process id stays taken until waitpid collects it.
        finished = WIFEXITED(status);

        // Whatever the moment: each call's recording is there, whole.
        for (const StoredRecording &recording : store_.recordings(0, 100)) {
            ASSERT_TRUE(std::filesystem::exists(root_ / recording.path)) << recording.path;
            EXPECT_EQ(sha256OfFile(root_ / recording.path), recording.sha256) << recording.path;
        }
    }
    // Does whatever the killed runs left undone, which is nothing if the last child finished.
    EXPECT_EQ(run("opus", kNow).problems, std::vector<std::string>());
    std::set<std::string> named;
    for (const StoredRecording &recording : store_.recordings(0, 100)) {
        EXPECT_TRUE(recording.path.ends_with(".opus")) << recording.path;
        named.insert(recording.path);
    }
    // Being a set, it has twelve members only if no two calls name the same file.
    EXPECT_EQ(named.size(), 12u);
    EXPECT_EQ(files(), named) << "what killed runs left is gone";
    EXPECT_TRUE(store_.recordingsBegun(kTranscodeMark).empty());
}

TEST_F(Transcode, OnAFullDiskItStopsAndLeavesTheRecordingAsItWas)
{
    SmallDisk disk(2 * 1024 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "a full disk needs a small tmpfs: " << disk.whyNot();
    // The recordings on the disk that fills; the store, elsewhere, keeps
    // what it is told.
    root_ = disk.path();
    const auto first = recorded("2026-12-10T08:15:00Z", "08/a.wav", "wav");
    recorded("2026-12-10T08:16:00Z", "08/b.wav", "wav");
    const std::string sha256 = store_.call(first)->recordingSha256;
    // Filled only now, once both recordings are written and hashed, so that it is the re-encoding
    // that finds no room.
    disk.fill();

    const auto report = run("flac", kNow);
    EXPECT_EQ(report.files, 0);
    // A full disk ends the run with a reason of its own, the system's text for ENOSPC.
    EXPECT_NE(report.stoppedBy.find("No space left on device"), std::string::npos)
        << report.stoppedBy;
    EXPECT_EQ(store_.call(first)->call.recording, "08/a.wav");
    EXPECT_EQ(sha256OfFile(root_ / "08/a.wav"), sha256);
    // The listing shows that no part of a .flac stayed behind, and the room given back lets the
    // last run do both files.
    disk.free();
    EXPECT_EQ(files(), (std::set<std::string>{"08/a.wav", "08/b.wav"}));
    EXPECT_EQ(run("flac", kNow).files, 2) << "with room again, it goes on";
}

} // namespace
} // namespace calls
