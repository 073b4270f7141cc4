// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "e1decoderun.h"

#include "filebytes.h"

#include <csignal>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace e1::test {
namespace {

// What a case's command line points at.
struct Paths
{
    std::filesystem::path folder;
    std::filesystem::path capture;
    std::filesystem::path plan;
};

struct UnwritableOutput
{
    std::string name;
    // The arguments after the program's name.
    std::function<std::vector<std::string>(const Paths &)> arguments;
    Background::Setting setting;
    // What the message must name.
    std::function<std::string(const Paths &)> named;
};

void PrintTo(const UnwritableOutput &each, std::ostream *out)
{
    *out << each.name;
}

// Room for a WAV header and a little sound, or a few chunks of a capture.
constexpr rlim_t kFullDisk = 32 * 1024;
// Permissions do not stop the superuser, whom the tests may run as: sysfs
// takes no new file from anyone.
const std::filesystem::path kNoOneMayWrite = "/sys";

Background::Setting fullDisk()
{
    Background::Setting setting;
    setting.fileSizeLimit = kFullDisk;
    return setting;
}

Background::Setting toAFullDevice()
{
    Background::Setting setting;
    setting.output = "/dev/full";
    return setting;
}

// A pipe whose reader has gone, as when the program reading e1decode's
// lines ended first.
Background::Setting toAGoneReader()
{
    Background::Setting setting;
    setting.readerGone = true;
    return setting;
}

std::string recordingIn(const std::filesystem::path &folder)
{
    return folder.string() + "/20261214T0931";
}

std::set<std::string> namesIn(const std::filesystem::path &folder)
{
    std::set<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

const std::vector<UnwritableOutput> kUnwritableOutputs = {
    {"recordings on a full disk",
     [](const Paths &p) {
         return std::vector<std::string>{"--record", (p.folder / "calls").string(),
                                         p.capture.string()};
     },
     fullDisk(), [](const Paths &p) { return recordingIn(p.folder / "calls"); }},
    {"recordings where no one may write",
     [](const Paths &p) {
         return std::vector<std::string>{"--record", kNoOneMayWrite.string(), p.capture.string()};
     },
     {},
     [](const Paths &) { return recordingIn(kNoOneMayWrite); }},
    {"calls on a full device",
     [](const Paths &p) {
         return std::vector<std::string>{"--calls", p.capture.string()};
     },
     toAFullDevice(), [](const Paths &) { return std::string("standard output"); }},
    {"calls to a reader that has gone",
     [](const Paths &p) {
         return std::vector<std::string>{"--calls", p.capture.string()};
     },
     toAGoneReader(), [](const Paths &) { return std::string("standard output: Broken pipe"); }},
    {"events on a full device",
     [](const Paths &p) {
         return std::vector<std::string>{"--events", p.capture.string()};
     },
     toAFullDevice(), [](const Paths &) { return std::string("standard output"); }},
    {"followed events on a full device",
     [](const Paths &p) {
         return std::vector<std::string>{"--follow", "--events", p.capture.string()};
     },
     toAFullDevice(), [](const Paths &) { return std::string("standard output"); }},
    {"a capture on a full disk",
     [](const Paths &p) {
         return std::vector<std::string>{"--write-capture", p.plan.string(),
                                         (p.folder / "out.e1cap").string()};
     },
     fullDisk(), [](const Paths &p) { return (p.folder / "out.e1cap").string(); }},
    {"a capture where no one may write",
     [](const Paths &p) {
         return std::vector<std::string>{"--write-capture", p.plan.string(),
                                         (kNoOneMayWrite / "out.e1cap").string()};
     },
     {},
     [](const Paths &) { return (kNoOneMayWrite / "out.e1cap").string(); }},
};

class UnwritableOutputTest : public E1DecodeTest,
                             public ::testing::WithParamInterface<UnwritableOutput>
{
};

// Reported at once, naming the file, and the run ends with status 3: a
// followed capture is not followed on with nothing written.
TEST_P(UnwritableOutputTest, IsReportedNamingTheFileAndEndsTheRunWithThree)
{
    const Paths paths{folder_.path(), capture_, writePlan(kTwoCalls)};
    ASSERT_EQ(run("--write-capture " + paths.plan.string() + " " + capture_.string()).status, 0);
    std::vector<std::string> arguments{E1DECODE_PATH};
    for (const std::string &argument : GetParam().arguments(paths))
        arguments.push_back(argument);
    Background::Setting setting = GetParam().setting;
    setting.errors = folder_ / "stderr.txt";

    Background e1decode(arguments, setting);
    EXPECT_EQ(e1decode.waitForExit(), 3);
    const std::string errors = fileBytes(*setting.errors);
    EXPECT_NE(errors.find("e1decode: cannot "), std::string::npos) << errors;
    EXPECT_NE(errors.find(GetParam().named(paths)), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(Outputs, UnwritableOutputTest, ::testing::ValuesIn(kUnwritableOutputs),
                         byName);

// Following a capture, a recording that cannot be written is told once and
// goes; its call is listed all the same, and the decoder goes on.
TEST_F(E1DecodeTest, AFollowedCaptureGoesOnWithoutTheRecordingsItCannotWrite)
{
    ASSERT_EQ(
        run("--write-capture " + writePlan(kTwoCalls).string() + " " + capture_.string()).status,
        0);
    Background::Setting setting = fullDisk();
    setting.errors = folder_ / "stderr.txt";
    const auto recordings = folder_ / "calls";
    Background e1decode(
        {E1DECODE_PATH, "--follow", "--record", recordings.string(), capture_.string()}, setting);
    EXPECT_TRUE(e1decode.readUntil(",1,incoming,")) << e1decode.output();
    EXPECT_EQ(e1decode.stopAndWait(SIGTERM), 0);
    EXPECT_NE(e1decode.output().find(",20,outgoing,"), std::string::npos) << e1decode.output();
    const std::string errors = fileBytes(*setting.errors);
    const std::string told = "; calls go on without their recordings until one can be written\n";
    EXPECT_EQ(errors.find("e1decode: cannot write " + recordingIn(recordings)), 0u) << errors;
    EXPECT_NE(errors.find(told), std::string::npos) << errors;
    EXPECT_EQ(errors.find(told), errors.rfind(told)) << errors;
    // The unanswered call's short recording was written, the other's went.
    const std::set<std::string> names = namesIn(recordings);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(names.begin()->ends_with("-ch20-outgoing.wav")) << *names.begin();
}

// The run ends on a recording it cannot write, on a disk where the store
// cannot keep the call that ended before: both are told, the call is not
// lost without a word.
TEST_F(E1DecodeTest, AnOutputThatEndsTheRunStillTellsWhatTheStoreCouldNotKeep)
{
    ASSERT_EQ(
        run("--write-capture " + writePlan(kTwoCalls).string() + " " + capture_.string()).status,
        0);
    Background::Setting setting = fullDisk();
    setting.errors = folder_ / "stderr.txt";
    const auto store = folder_ / "calls.db";
    Background e1decode({E1DECODE_PATH, "--record", (folder_ / "calls").string(), "--store",
                         store.string(), capture_.string()},
                        setting);
    EXPECT_EQ(e1decode.waitForExit(), 3);
    const std::string errors = fileBytes(*setting.errors);
    EXPECT_NE(errors.find("e1decode: cannot write " + recordingIn(folder_ / "calls")),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("e1decode: cannot write the store " + store.string() + ": "),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("e1decode: some calls could not be written to the store\n"),
              std::string::npos)
        << errors;
}

class CaptureOnAFullDiskTest : public E1DecodeTest, public ::testing::WithParamInterface<bool>
{
};

// The capture is written beside its name and takes it only once whole: an
// earlier capture of that name stays as it was, and nothing is left behind.
TEST_P(CaptureOnAFullDiskTest, LeavesNothingBehind)
{
    const bool earlier = GetParam();
    const auto plan = writePlan(kTwoCalls);
    const auto captures = folder_ / "captures";
    const auto capture = captures / "trunk.e1cap";
    std::filesystem::create_directories(captures);
    if (earlier)
        std::ofstream(capture) << "an earlier capture";
    const std::set<std::string> before = namesIn(captures);

    Background::Setting setting = fullDisk();
    setting.errors = folder_ / "stderr.txt";
    Background e1decode({E1DECODE_PATH, "--write-capture", plan.string(), capture.string()},
                        setting);
    EXPECT_EQ(e1decode.waitForExit(), 3);
    EXPECT_EQ(namesIn(captures), before);
    if (earlier) {
        EXPECT_TRUE(fileBytes(capture) == "an earlier capture") << "the earlier capture changed";
    }
}

INSTANTIATE_TEST_SUITE_P(Captures, CaptureOnAFullDiskTest, ::testing::Bool(), [](const auto &info) {
    return info.param ? "OverAnEarlierOne" : "WhereThereWasNone";
});

} // namespace
} // namespace e1::test
