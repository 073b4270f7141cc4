// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "e1decoderun.h"

#include "e1/signalling/r2variants.h"

#include "decodedaudio.h"
#include "filebytes.h"
#include "wavreader.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace e1::test {
namespace {

// Standard error into a file, the rest as by default.
Background::Setting errorsTo(const std::filesystem::path &file)
{
    Background::Setting setting;
    setting.errors = file;
    return setting;
}

// The recording whose name starts and ends so: the milliseconds of the start
// depend on where in the multiframe the channel's signalling rides.
std::optional<std::filesystem::path> recordingNamed(const std::filesystem::path &folder,
                                                    const std::string &start,
                                                    const std::string &end)
{
    // Throws if the folder does not exist, so the tests check that the recording run succeeded
    // before they look here.
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // The length check leaves exactly two characters between start and end for the part of the
        // time that varies. It also keeps start and end from overlapping in a short name.
        if (name.starts_with(start) && name.ends_with(end) &&
            name.size() == start.size() + 2 + end.size())
            return entry.path();
    }
    return std::nullopt;
}

TEST_F(E1DecodeTest, HelpExitsWithZero)
{
    const CommandRun result = run("--help");
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("Usage: e1decode"), std::string::npos);
}

TEST_F(E1DecodeTest, VersionIsTheProjects)
{
    const CommandRun result = run("--version");
    EXPECT_EQ(result.status, 0);
    // The whole output is compared, so one more word or line would fail. The version comes from
    // the build's own definition, so a new release needs no change here.
    EXPECT_EQ(result.out, std::string("e1decode ") + E1LOGGER_PROJECT_VERSION + "\n");
}

// A command line that must be refused: the arguments go to e1decode as they stand, and the message
// is a fragment to be found in its standard error.
struct BadArguments
{
    // Labels the case through byName. GoogleTest takes only letters, digits and underscores in
    // such a name, and no name twice in a suite.
    std::string name;
    std::string arguments;
    std::string message;
};

class E1DecodeArgumentsTest : public E1DecodeTest,
                              public ::testing::WithParamInterface<BadArguments>
{
};

TEST_P(E1DecodeArgumentsTest, ExitsWithTwoAndSaysWhy)
{
    const CommandRun result = run(GetParam().arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
    // The refusal goes to standard error alone, so a script reading the CSV gets no stray text.
    EXPECT_TRUE(result.out.empty());
}

// These cases name files that the test does not create. A missing file would end with status 1, so
// the 2 expected here shows that the arguments are judged before a capture is opened. Some cases
// differ from an accepted line by one option: 16 kb/s lies within opus mono's 6 to 64 but below
// stereo's 24, so it is --stereo that makes it wrong.
INSTANTIATE_TEST_SUITE_P(
    Arguments, E1DecodeArgumentsTest,
    ::testing::Values(
        BadArguments{"NoFile", "--calls", "no capture file"},
        BadArguments{"UnknownOption", "--colour x.e1cap", "unknown option --colour"},
        BadArguments{"BadEndpoint", "--network 0x83 x.e1cap", "0x81 or 0x82"},
        BadArguments{"TwoModes", "--calls --events x.e1cap", "choose one"},
        BadArguments{"StereoWithoutRecord", "--stereo x.e1cap", "--record"},
        BadArguments{"FormatWithoutRecord", "--format flac x.e1cap",
                     "--format and --bitrate go with --record"},
        BadArguments{"UnknownFormat", "--record r --format mp3 x.e1cap",
                     "--format must be one of wav, flac, opus, not mp3"},
        BadArguments{"BitrateNotANumber", "--record r --format opus --bitrate fast x.e1cap",
                     "--bitrate needs a number of kb/s, such as 16, not fast"},
        BadArguments{"BitrateOfWav", "--record r --bitrate 16 x.e1cap",
                     "--bitrate: wav has no bitrate to choose; opus: 6 to 64 kb/s mono"},
        BadArguments{"BitrateTooHigh", "--record r --format opus --bitrate 96 x.e1cap",
                     "--bitrate: opus mono takes 6 to 64 kb/s, not 96"},
        BadArguments{"StereoBlendedBelow24",
                     "--record r --stereo --format opus --bitrate 16 x.e1cap",
                     "--bitrate: opus stereo takes 24 to 128 kb/s, not 16"},
        BadArguments{"FollowTwoFiles", "--follow a.e1cap b.e1cap", "--follow takes one"},
        BadArguments{"RecordWithoutFolder", "x.e1cap --record", "needs a folder"},
        BadArguments{"WriteCaptureWithOneFile", "--write-capture a.json", "needs a JSON file"},
        BadArguments{"UnknownVariant", "--variant pt x.e1cap",
                     "--variant must be one of br, itu, ar, mx, cn, co, ve, ec, ph, cz, not pt"},
        BadArguments{"VariantWithoutName", "x.e1cap --variant", "--variant needs one of br"},
        BadArguments{"VariantWithWriteCapture", "--variant mx --write-capture a.json b.e1cap",
                     "the call list names its variant"},
        BadArguments{"LineCodeOfNoSignal", "--line-code ring=0101 x.e1cap",
                     "a signal of idle, seizure, seizureAcknowledged, answer, clearBack, "
                     "forcedRelease, blocked, not ring=0101"},
        BadArguments{"LineCodeNotFourBits", "--line-code answer=012 x.e1cap",
                     "four ABCD bits after the signal"},
        BadArguments{"LineCodeWithoutCode", "--line-code answer x.e1cap", "four ABCD bits"},
        BadArguments{"LineCodeOfIdle", "--line-code seizure=1001 x.e1cap",
                     "would give seizure the code of idle, 1001"},
        BadArguments{"ForcedReleaseLikeAnswer", "--line-code forcedRelease=0101 x.e1cap",
                     "would give forcedRelease the code of answer, 0101"},
        BadArguments{"AnswerLikeClearBack", "--variant itu --line-code answer=1101 x.e1cap",
                     "would give answer the code of seizureAcknowledged, 1101"},
        BadArguments{"LineCodeWithWriteCapture",
                     "--line-code answer=0000 --write-capture a.json b.e1cap",
                     "--variant and --line-code do not go with --write-capture"},
        BadArguments{"ArchiveWithoutStore",
                     "--archive https://archive.example --archive-token-file t x.e1cap",
                     "--archive goes with --store"},
        BadArguments{"ArchiveWithoutTokenFile",
                     "--store s.db --archive https://archive.example x.e1cap",
                     "--archive and --archive-token-file go together"},
        BadArguments{"PlainHttpToAnotherMachine",
                     "--store s.db --archive http://archive.example --archive-token-file t "
                     "x.e1cap",
                     "is plain http to another machine"},
        BadArguments{"ArchiveOfNoScheme",
                     "--store s.db --archive archive.example --archive-token-file t x.e1cap",
                     "is not http://host or https://host"},
        BadArguments{"ArchiveOfBadPort",
                     "--store s.db --archive https://archive.example:99999 "
                     "--archive-token-file t x.e1cap",
                     "has a port that is not 1 to 65535"}),
    byName);

TEST_F(E1DecodeTest, HelpNamesEveryVariant)
{
    const std::string help = run("--help").out;
    // Goes through the table of variants itself, so a variant added there must appear in the help
    // too. The space before the name and the parenthesis after it keep a two-letter name from
    // matching inside another word.
    for (const R2Variant *variant : kVariants)
        EXPECT_NE(help.find(" " + std::string(variant->name) + " ("), std::string::npos)
            << variant->name;
}

// A Chinese call list's capture: its line codes are not Brazil's.
TEST_F(E1DecodeTest, DecodesTheVariantItIsTold)
{
    const auto plan = writePlan(R"({
      "variant": "cn", "start": "2026-12-14T09:31:05Z",
      "calls": [{"channel": 3, "at": 0.12, "ani": "1060", "dnis": "8610", "ring": 0.3, "hold": 0.5}]
    })");
    // The call list names the variant, because --variant is refused together with --write-capture.
    ASSERT_EQ(run("--write-capture " + plan.string() + " " + capture_.string()).status, 0);
    const auto chinese = lines(run("--variant cn " + capture_.string()).out);
    ASSERT_EQ(chinese.size(), 2u);
    EXPECT_NE(chinese[1].find(",3,incoming,1,1060,8610,1,yes,"), std::string::npos) << chinese[1];
    // Read without --variant, the same capture yields no call: the one line is the header.
    EXPECT_EQ(lines(run(capture_.string()).out).size(), 1u);
    // The trunk's own code for the answer, given before its variant: the
    // Chinese answer is then a code outside the table.
    const auto ownAnswer =
        lines(run("--line-code answer=0000 --variant cn " + capture_.string()).out);
    // The call is still found with its numbers, but its answered column turns from yes to no. Only
    // the answer's code was replaced, and the replacement holds although --variant comes after it
    // on the command line.
    ASSERT_EQ(ownAnswer.size(), 2u);
    EXPECT_NE(ownAnswer[1].find(",3,incoming,1,1060,8610,1,no,"), std::string::npos)
        << ownAnswer[1];
}

TEST_F(E1DecodeTest, PrintsOneCsvLinePerCall)
{
    ASSERT_EQ(
        run("--write-capture " + writePlan(kTwoCalls).string() + " " + capture_.string()).status,
        0);
    const CommandRun result = run("--calls " + capture_.string());
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.err.empty()) << result.err;
    const auto csv = lines(result.out);
    // The header and two calls. It is asserted because the lines are indexed below.
    ASSERT_EQ(csv.size(), 3u);
    EXPECT_EQ(csv[0], "start,end,channel,direction,category,ani,dnis,result,answered,duration,"
                      "metering_pulses");
    // The unanswered call ends first.
    // Seizures are seen within a multiframe (2 ms) of their start.
    EXPECT_EQ(csv[1].substr(0, 22), "2026-12-14T09:31:05.20");
    // By the header's columns: channel 20, outgoing, category 1, a restricted caller, 31 dialled,
    // result 2 and not answered, which gives a duration of 0.000.
    EXPECT_NE(csv[1].find(",20,outgoing,1,restricted,31,2,no,0.000"), std::string::npos) << csv[1];
    // The first 22 characters reach to the hundredths of a second. The last digit of the
    // milliseconds is left open, so a seizure at .120 that is seen at .122 still passes.
    EXPECT_EQ(csv[2].substr(0, 22), "2026-12-14T09:31:05.12");
    // The duration is cut in the same way: anything from 1.500 to 1.509 matches.
    EXPECT_NE(csv[2].find(",1,incoming,1,1140041234,2000,1,yes,1.50"), std::string::npos) << csv[2];
}

TEST_F(E1DecodeTest, TheOtherEndpointTurnsTheDirectionsAround)
{
    run("--write-capture " + writePlan(kTwoCalls).string() + " " + capture_.string());
    const auto csv = lines(run("--network 0x82 " + capture_.string()).out);
    ASSERT_EQ(csv.size(), 3u);
    // The calls come in the same order as without --network, and the directions change places:
    // channel 20 was outgoing and channel 1 incoming.
    EXPECT_NE(csv[1].find(",20,incoming,"), std::string::npos);
    EXPECT_NE(csv[2].find(",1,outgoing,"), std::string::npos);
}

TEST_F(E1DecodeTest, PrintsEventsWithTimeChannelAndSide)
{
    run("--write-capture " + writePlan(kTwoCalls).string() + " " + capture_.string());
    const CommandRun result = run("--events " + capture_.string());
    EXPECT_EQ(result.status, 0);
    const auto csv = lines(result.out);
    ASSERT_GT(csv.size(), 10u);
    EXPECT_EQ(csv[0], "time,channel,side,event,value,detail");
    EXPECT_EQ(csv[1], "2026-12-14T09:31:05.120Z,1,network,r2,1,0001");
    // The comma and line end after the number show that the detail column is empty. The side is
    // the caller's: the network for channel 1's incoming call, the pbx for channel 20's outgoing
    // one below.
    EXPECT_NE(result.out.find(",1,network,callerid,1140041234,\n"), std::string::npos);
    EXPECT_NE(result.out.find(",20,pbx,callerid,restricted,\n"), std::string::npos);
    EXPECT_NE(result.out.find(",1,pbx,status,22,answer\n"), std::string::npos);
    EXPECT_NE(result.out.find(",1,network,digit,2,\n"), std::string::npos);
}

TEST_F(E1DecodeTest, RecordsEachCallMixedOrInStereo)
{
    run("--write-capture " + writePlan(kTwoCalls).string() + " " + capture_.string());
    for (const bool stereo : {false, true}) {
        // Each mode has its own folder. Two runs into one folder would leave both sets of
        // recordings there, the later ones with a number added to their names.
        const auto folder = folder_ / (stereo ? "stereo" : "mono");
        const CommandRun result =
            run("--record " + folder.string() + (stereo ? " --stereo " : " ") + capture_.string());
        ASSERT_EQ(result.status, 0) << result.err;
        // Recording does not replace the list of calls: the header and both calls are still
        // printed.
        EXPECT_EQ(lines(result.out).size(), 3u);
        const auto incoming = recordingNamed(folder, "20261214T093105.12", "-ch01-incoming.wav");
        ASSERT_TRUE(incoming) << "no recording of channel 1";
        const auto wav = wav::test::readWav(*incoming);
        EXPECT_EQ(wav.channels, stereo ? 2 : 1);
        EXPECT_EQ(wav.sampleRate, 8000u);
        EXPECT_EQ(wav.bitsPerSample, 16);
        // From seizure to idle: the register, ringing, 1.5 s of talk and clearing.
        EXPECT_GT(wav.seconds(), 3.0);
        EXPECT_LT(wav.seconds(), 12.0);
        EXPECT_TRUE(recordingNamed(folder, "20261214T093105.20", "-ch20-outgoing.wav"));
        // The caller's tone is heard in the last seconds before clearing.
        const std::size_t frames = wav.pcm.size() / wav.channels;
        // The samples of the channels are interleaved, so places counted in frames are multiplied
        // by the number of channels. At 8000 frames a second the stretch starts one second before
        // the end and lasts half a second; in stereo its 4000 frames are 8000 samples.
        const double level =
            wav::test::rms(wav.pcm, (frames - 8000) * wav.channels, 4000 * wav.channels);
        EXPECT_GT(level, 0.03);
    }
}

// Each format's recordings, named with its extension, decoded by its own
// decoder: the call's whole length, and the caller's tone in its last
// seconds.
TEST_F(E1DecodeTest, RecordsEachCallInTheFormatAsked)
{
    run("--write-capture " + writePlan(kTwoCalls).string() + " " + capture_.string());
    // The name given to --format is also the extension looked for below.
    for (const std::string format : {"flac", "opus"}) {
        for (const bool stereo : {false, true}) {
            const auto folder = folder_ / (format + (stereo ? "-stereo" : "-mono"));
            const CommandRun result = run("--record " + folder.string() + " --format " + format +
                                          (stereo ? " --stereo " : " ") + capture_.string());
            ASSERT_EQ(result.status, 0) << result.err;
            const auto incoming =
                recordingNamed(folder, "20261214T093105.12", "-ch01-incoming." + format);
            ASSERT_TRUE(incoming) << "no recording of channel 1 in " << folder;
            EXPECT_TRUE(recordingNamed(folder, "20261214T093105.20", "-ch20-outgoing." + format));
            const auto decoded = audiofile::test::decodeAudio(*incoming);
            EXPECT_EQ(decoded.problem, "");
            EXPECT_EQ(decoded.channels, stereo ? 2 : 1);
            EXPECT_GT(decoded.seconds(), 3.0);
            EXPECT_LT(decoded.seconds(), 12.0);
            // Channel 0 is the only one in mono. In stereo it is the one where the caller of this
            // incoming call must be heard.
            const std::vector<float> caller = decoded.channel(0);
            // Half a second, from one second before the end to half a second before it, as in the
            // WAV test above. It is counted in the decoder's own rate, which need not be the 8000
            // of the capture.
            std::vector<float> lastSeconds(caller.end() - decoded.rate,
                                           caller.end() - decoded.rate / 2);
            // A constant 1.0 is the loudest level a sample can hold, so the result is the tone's
            // level against full scale.
            std::vector<float> fullScale(lastSeconds.size(), 1.0f);
            EXPECT_GT(audiofile::test::relativeLevel(lastSeconds, fullScale), -35.0) << format;
        }
    }
}

TEST_F(E1DecodeTest, FollowsACaptureAsItIsRecorded)
{
    const auto whole = folder_ / "whole.e1cap";
    run("--write-capture " + writePlan(kTwoCalls).string() + " " + whole.string());
    const std::string bytes = fileBytes(whole);
    // The cut is made by size, without regard to where a chunk ends, so e1decode may have to wait
    // for the rest of a chunk it has begun to read.
    const std::size_t firstPart = bytes.size() / 3 + 5;
    // The unnamed stream is closed at the end of the statement, so the whole first part is on disk
    // before e1decode starts.
    std::ofstream(capture_, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(firstPart));

    Background e1decode({E1DECODE_PATH, "--follow", "--events", capture_.string()});
    // Only the first part exists at this point, so this event must be printed while the capture is
    // still incomplete.
    ASSERT_TRUE(e1decode.readUntil(",1,network,r2,1,0001\n")) << e1decode.output();
    // Opened to append: without that flag the stream would empty the file first, and e1decode
    // would be following a truncated capture.
    std::ofstream(capture_, std::ios::binary | std::ios::app)
        .write(bytes.data() + firstPart, static_cast<std::streamsize>(bytes.size() - firstPart));
    ASSERT_TRUE(e1decode.readUntil(",1,network,status,23,")) << e1decode.output();
    // Following does not end at the end of the file. The interrupt is the ordinary way to stop it,
    // hence status 0.
    EXPECT_EQ(e1decode.stopAndWait(SIGINT), 0);
    EXPECT_NE(e1decode.output().find(",1,network,callerid,1140041234,"), std::string::npos);
}

// Files that cannot be followed: following ends at once with the error.
enum class Unfollowable { NotACapture, Folder, Device, Missing };

// A file to follow and the words that must come right after its path in the error.
struct UnfollowableCase
{
    std::string name;
    Unfollowable file;
    std::string error;
};

class E1DecodeUnfollowableTest : public E1DecodeTest,
                                 public ::testing::WithParamInterface<UnfollowableCase>
{
};

TEST_P(E1DecodeUnfollowableTest, FollowingExitsWithOneAndSaysWhy)
{
    std::filesystem::path file = capture_;
    // Missing creates nothing and leaves the path of a capture that was not written. NotACapture
    // uses the same path but puts text there.
    switch (GetParam().file) {
    case Unfollowable::NotACapture:
        std::ofstream(file) << "RIFF....WAVEfmt this is not a capture";
        break;
    case Unfollowable::Folder:
        file = folder_ / "captures";
        std::filesystem::create_directory(file);
        break;
    case Unfollowable::Device:
        // This device gives zeros without end, so a program that looked for a chunk header further
        // on would never finish. The error must come from the first bytes.
        file = "/dev/zero";
        break;
    case Unfollowable::Missing:
        break;
    }
    const auto errors = folder_ / "stderr.txt";
    Background e1decode({E1DECODE_PATH, "--follow", "--events", file.string()}, errorsTo(errors));
    // No signal is sent: e1decode has to end by itself. A file missing from the start is an error,
    // unlike one that vanishes while it is followed, which is waited for.
    EXPECT_EQ(e1decode.waitForExit(), 1);
    const std::string err = fileBytes(errors);
    EXPECT_NE(err.find("e1decode: " + file.string() + ": " + GetParam().error), std::string::npos)
        << err;
}

// The device's zeros are no more a chunk header than the text is, so both give the same message. A
// folder can be opened but not read, so it fails at the first read instead.
INSTANTIATE_TEST_SUITE_P(
    Files, E1DecodeUnfollowableTest,
    ::testing::Values(UnfollowableCase{"NotACapture", Unfollowable::NotACapture,
                                       "not an e1-tracer capture (no chunk header) at offset 0"},
                      UnfollowableCase{"Folder", Unfollowable::Folder, "read error at offset 0"},
                      UnfollowableCase{"Device", Unfollowable::Device,
                                       "not an e1-tracer capture (no chunk header) at offset 0"},
                      UnfollowableCase{"Missing", Unfollowable::Missing,
                                       "No such file or directory"}),
    byName);

// A followed file that the recorder starts again (truncating it), that a
// new recording replaces, or that is deleted and made again.
enum class Change { Truncated, Replaced, Deleted };

struct ChangeCase
{
    std::string name;
    Change change;
    // The start of the message after the file's path. The offset itself is left out, as it depends
    // on how far e1decode had read.
    std::string report;
};

class E1DecodeFollowChangeTest : public E1DecodeTest,
                                 public ::testing::WithParamInterface<ChangeCase>
{
};

// Uses a channel and a caller that the first capture's calls do not have, so seeing them proves
// that the new file was decoded.
constexpr const char *kLaterCall = R"({
  "start": "2026-12-14T09:35:00Z",
  "calls": [{"channel": 5, "at": 0.1, "ani": "1133224455", "dnis": "77", "ring": 0.3, "hold": 0.5}]
})";

TEST_P(E1DecodeFollowChangeTest, IsReportedOnceAndTheNewFileDecoded)
{
    run("--write-capture " + writePlan(kTwoCalls).string() + " " + capture_.string());
    const auto later = folder_ / "later.e1cap";
    run("--write-capture " + writePlan(kLaterCall).string() + " " + later.string());
    const auto errors = folder_ / "stderr.txt";
    Background e1decode({E1DECODE_PATH, "--follow", "--events", capture_.string()},
                        errorsTo(errors));
    // Makes sure that e1decode is well into the first capture, so the change befalls a file it is
    // already reading.
    ASSERT_TRUE(e1decode.readUntil(",1,network,status,23,")) << e1decode.output();
    switch (GetParam().change) {
    case Change::Truncated: {
        // The error is awaited while the file is empty. If the new bytes were written at once, the
        // file could grow past the old offset before e1decode looked, and the truncation could go
        // unnoticed.
        std::filesystem::resize_file(capture_, 0);
        ASSERT_TRUE(e1decode.readUntil(",error,107,")) << e1decode.output();
        const std::string bytes = fileBytes(later);
        // Appending fills the emptied file without truncating it a second time, so there is still
        // one change to report.
        std::ofstream(capture_, std::ios::binary | std::ios::app)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        break;
    }
    case Change::Replaced:
        // The rename puts the new file in place in one step. The path is never without a file, so
        // this is a replacement and not a deletion.
        std::filesystem::rename(later, capture_);
        break;
    case Change::Deleted:
        std::filesystem::remove(capture_);
        // The new file is moved in only after the deletion has been reported. Done sooner, it
        // could look the same as the Replaced case.
        ASSERT_TRUE(e1decode.readUntil(",error,107,")) << e1decode.output();
        std::filesystem::rename(later, capture_);
        break;
    }
    ASSERT_TRUE(e1decode.readUntil(",5,network,callerid,1133224455,")) << e1decode.output();
    EXPECT_EQ(e1decode.stopAndWait(SIGINT), 0);
    const std::string err = fileBytes(errors);
    EXPECT_NE(err.find("e1decode: " + capture_.string() + ": " + GetParam().report),
              std::string::npos)
        << err;
    // One line on standard error: the new file's arrival must not be reported as a second change.
    EXPECT_EQ(lines(err).size(), 1u) << err;
    const auto events = lines(e1decode.output());
    // Counts the error events in the whole output. For the truncated and deleted files the one
    // found is the one already awaited above, so decoding the new file must add none.
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const std::string &line) {
                                return line.find(",error,107,") != std::string::npos;
                            }),
              1);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, E1DecodeFollowChangeTest,
    ::testing::Values(ChangeCase{"Truncated", Change::Truncated, "truncated at offset "},
                      ChangeCase{"Replaced", Change::Replaced, "replaced at offset "},
                      ChangeCase{"Deleted", Change::Deleted, "deleted at offset "}),
    byName);

TEST_F(E1DecodeTest, RecordingsNeverOverwriteEachOther)
{
    run("--write-capture " + writePlan(kTwoCalls).string() + " " + capture_.string());
    const auto folder = folder_ / "calls";
    // The same capture into the same folder again gives the same times, channels and directions,
    // so the second run meets names already taken.
    ASSERT_EQ(run("--record " + folder.string() + " " + capture_.string()).status, 0);
    ASSERT_EQ(run("--record " + folder.string() + " " + capture_.string()).status, 0);
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A folder is listed in no particular order, and the checks below go by position.
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 4u);
    // Channel 1 starts at .12 and channel 20 at .20, so channel 1's two recordings sort first. Of
    // those, the second run's comes before the first's, because a hyphen sorts before a full stop.
    EXPECT_TRUE(names[0].ends_with("-ch01-incoming-2.wav")) << names[0];
    EXPECT_TRUE(names[1].ends_with("-ch01-incoming.wav")) << names[1];
}

TEST_F(E1DecodeTest, RefusesAFileThatIsNotACapture)
{
    std::ofstream(capture_) << "RIFF....WAVEfmt this is not a capture";
    const CommandRun result = run("--calls " + capture_.string());
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(capture_.string()), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("offset 0"), std::string::npos) << result.err;
}

TEST_F(E1DecodeTest, AMissingFileExitsWithOne)
{
    const CommandRun result = run((folder_ / "missing.e1cap").string());
    // A file that cannot be read gives 1; status 2 is for a command line that is refused.
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("missing.e1cap"), std::string::npos);
}

TEST_F(E1DecodeTest, ATruncatedCaptureIsReportedAndItsCallsKept)
{
    // Replacing no characters at position 1 inserts the member just after the opening brace, so
    // the list begins with {"truncated": true, and goes on with the two calls.
    const std::string json = std::string(kTwoCalls).replace(1, 0, "\"truncated\": true,");
    run("--write-capture " + writePlan(json).string() + " " + capture_.string());
    const CommandRun result = run(capture_.string());
    // A capture that breaks off is reported on standard error but is not a failure: the header and
    // both calls are still printed.
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.err.find("ends inside a chunk at offset"), std::string::npos) << result.err;
    EXPECT_EQ(lines(result.out).size(), 3u);
}

TEST_F(E1DecodeTest, AnInvalidCallListIsRefusedNamingTheMember)
{
    // Channel 0 is just below the lowest one accepted, 1.
    const auto plan = writePlan(R"({"calls": [{"channel": 0}]})");
    const CommandRun result = run("--write-capture " + plan.string() + " " + capture_.string());
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("calls[0].channel"), std::string::npos) << result.err;
    // The whole of standard error is compared, so the message must name the file and the member
    // and say nothing more.
    EXPECT_EQ(result.err, "e1decode: " + plan.string() +
                              ": calls[0].channel: must be an integer from 1 to 30\n");
}

// A call given no time seizes after the tap has heard the idle line, so it
// is decoded; one that seizes with the very first frames is refused.
TEST_F(E1DecodeTest, ACallListsCallsSeizeOnceTheIdleLineIsHeard)
{
    ASSERT_EQ(run("--write-capture " + writePlan(R"({"calls": [{"dnis": "2000"}]})").string() +
                  " " + capture_.string())
                  .status,
              0);
    const auto csv = lines(run("--calls " + capture_.string()).out);
    ASSERT_EQ(csv.size(), 2u);
    // The list gives only the number dialled, so channel 1 and the incoming direction are
    // defaults. The empty column before 2000 is the caller's number, which was not given.
    EXPECT_NE(csv[1].find(",1,incoming,1,,2000,1,yes,"), std::string::npos) << csv[1];

    const CommandRun early =
        run("--write-capture " + writePlan(R"({"calls": [{"at": 0}]})").string() + " " +
            capture_.string());
    EXPECT_EQ(early.status, 1);
    // The call at 0 lies below the earliest time accepted, 0.05 s.
    EXPECT_NE(early.err.find("calls[0].at: must be a number from 0.05"), std::string::npos)
        << early.err;
}

} // namespace
} // namespace e1::test
