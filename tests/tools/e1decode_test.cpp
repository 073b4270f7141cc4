#include "casenames.h"
#include "decodedcapture.h"

#include "filebytes.h"
#include "wavreader.h"

#include "e1/writer/capturewriter.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace e1::test {
namespace {

struct CommandRun
{
    int status = -1;
    std::string out;
    std::string err;
};

std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

class E1DecodeTest : public ::testing::Test
{
protected:
    CommandRun run(const std::string &arguments)
    {
        const auto err = folder_ / "stderr.txt";
        const std::string command =
            std::string(E1DECODE_PATH) + " " + arguments + " 2>" + err.string();
        CommandRun result;
        FILE *pipe = popen(command.c_str(), "r");
        std::array<char, 4096> buffer;
        for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
            result.out.append(buffer.data(), got);
        const int status = pclose(pipe);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.err = fileBytes(err);
        return result;
    }
    std::filesystem::path writePlan(const std::string &json)
    {
        const auto path = folder_ / "calls.json";
        std::ofstream(path) << json;
        return path;
    }
    ScratchFolder folder_;
    std::filesystem::path capture_ = folder_ / "trunk.e1cap";
};

// The recording whose name starts and ends so: the milliseconds of the start
// depend on where in the multiframe the channel's signalling rides.
std::optional<std::filesystem::path> recordingNamed(const std::filesystem::path &folder,
                                                    const std::string &start,
                                                    const std::string &end)
{
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(start) && name.ends_with(end) &&
            name.size() == start.size() + 2 + end.size())
            return entry.path();
    }
    return std::nullopt;
}

constexpr const char *kTwoCalls = R"({
  "start": "2026-12-14T09:31:05Z",
  "calls": [
    {"channel": 1, "direction": "incoming", "at": 0.12, "ani": "1140041234", "dnis": "2000",
     "ring": 0.5, "hold": 1.5, "callerAudio": {"type": "tone", "frequency": 700}},
    {"channel": 20, "direction": "outgoing", "at": 0.2, "ani": "restricted", "dnis": "31",
     "result": 2, "answered": false, "ring": 0.4}
  ]
})";

TEST_F(E1DecodeTest, HelpExitsWithZero)
{
    const CommandRun result = run("--help");
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("Usage: e1decode"), std::string::npos);
}

struct BadArguments
{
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
    EXPECT_TRUE(result.out.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, E1DecodeArgumentsTest,
    ::testing::Values(
        BadArguments{"NoFile", "--calls", "no capture file"},
        BadArguments{"UnknownOption", "--colour x.e1cap", "unknown option --colour"},
        BadArguments{"BadEndpoint", "--network 0x83 x.e1cap", "0x81 or 0x82"},
        BadArguments{"TwoModes", "--calls --events x.e1cap", "choose one"},
        BadArguments{"StereoWithoutRecord", "--stereo x.e1cap", "--record"},
        BadArguments{"FollowTwoFiles", "--follow a.e1cap b.e1cap", "--follow takes one"},
        BadArguments{"RecordWithoutFolder", "x.e1cap --record", "needs a folder"},
        BadArguments{"WriteCaptureWithOneFile", "--write-capture a.json", "needs a JSON file"}),
    byName);

TEST_F(E1DecodeTest, PrintsOneCsvLinePerCall)
{
    ASSERT_EQ(
        run("--write-capture " + writePlan(kTwoCalls).string() + " " + capture_.string()).status,
        0);
    const CommandRun result = run("--calls " + capture_.string());
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.err.empty()) << result.err;
    const auto csv = lines(result.out);
    ASSERT_EQ(csv.size(), 3u);
    EXPECT_EQ(csv[0], "start,end,channel,direction,category,ani,dnis,result,answered,duration");
    // The unanswered call ends first.
    // Seizures are seen within a multiframe (2 ms) of their start.
    EXPECT_EQ(csv[1].substr(0, 22), "2026-12-14T09:31:05.20");
    EXPECT_NE(csv[1].find(",20,outgoing,1,restricted,31,2,no,0.000"), std::string::npos) << csv[1];
    EXPECT_EQ(csv[2].substr(0, 22), "2026-12-14T09:31:05.12");
    EXPECT_NE(csv[2].find(",1,incoming,1,1140041234,2000,1,yes,1.50"), std::string::npos) << csv[2];
}

TEST_F(E1DecodeTest, TheOtherEndpointTurnsTheDirectionsAround)
{
    run("--write-capture " + writePlan(kTwoCalls).string() + " " + capture_.string());
    const auto csv = lines(run("--network 0x82 " + capture_.string()).out);
    ASSERT_EQ(csv.size(), 3u);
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
    EXPECT_NE(result.out.find(",1,network,callerid,1140041234,\n"), std::string::npos);
    EXPECT_NE(result.out.find(",20,pbx,callerid,restricted,\n"), std::string::npos);
    EXPECT_NE(result.out.find(",1,pbx,status,22,answer\n"), std::string::npos);
    EXPECT_NE(result.out.find(",1,network,digit,2,\n"), std::string::npos);
}

TEST_F(E1DecodeTest, RecordsEachCallMixedOrInStereo)
{
    run("--write-capture " + writePlan(kTwoCalls).string() + " " + capture_.string());
    for (const bool stereo : {false, true}) {
        const auto folder = folder_ / (stereo ? "stereo" : "mono");
        const CommandRun result =
            run("--record " + folder.string() + (stereo ? " --stereo " : " ") + capture_.string());
        ASSERT_EQ(result.status, 0) << result.err;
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
        const double level =
            wav::test::rms(wav.pcm, (frames - 8000) * wav.channels, 4000 * wav.channels);
        EXPECT_GT(level, 0.03);
    }
}

// e1decode running in the background, its standard output read as it comes.
class Background final
{
public:
    struct Setting
    {
        // Standard error goes to this file.
        std::optional<std::filesystem::path> errors;
    };

    explicit Background(const std::vector<std::string> &arguments, const Setting &setting = {})
    {
        const std::string errorFile = setting.errors ? setting.errors->string() : std::string();
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            if (!errorFile.empty()) {
                const int err = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                dup2(err, STDERR_FILENO);
                close(err);
            }
            std::vector<char *> argv;
            for (const auto &argument : arguments)
                argv.push_back(const_cast<char *>(argument.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(fds[1]);
        out_ = fds[0];
    }
    ~Background()
    {
        if (out_ >= 0)
            close(out_);
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // Reads until the text appears, false at the end of the output or after
    // 20 s of silence (a guard against hanging, not a measure).
    bool readUntil(const std::string &text)
    {
        while (output_.find(text) == std::string::npos) {
            if (!readMore())
                return false;
        }
        return true;
    }
    int interruptAndWait()
    {
        kill(pid_, SIGINT);
        return waitForExit();
    }
    // The exit status once the child ends by itself; -1 when its output
    // stays open through 20 s of silence (a guard, as above).
    int waitForExit()
    {
        while (readMore()) {
        }
        if (!closed_)
            return -1;
        int status = 0;
        waitpid(pid_, &status, 0);
        waited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string &output() const { return output_; }

private:
    bool readMore()
    {
        pollfd ready{out_, POLLIN, 0};
        if (poll(&ready, 1, 20'000) <= 0)
            return false;
        char buffer[4096];
        const ssize_t got = read(out_, buffer, sizeof buffer);
        if (got <= 0) {
            closed_ = true;
            return false;
        }
        output_.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    bool waited_ = false;
    bool closed_ = false;
    std::string output_;
};

TEST_F(E1DecodeTest, FollowsACaptureAsItIsRecorded)
{
    const auto whole = folder_ / "whole.e1cap";
    run("--write-capture " + writePlan(kTwoCalls).string() + " " + whole.string());
    const std::string bytes = fileBytes(whole);
    const std::size_t firstPart = bytes.size() / 3 + 5;
    std::ofstream(capture_, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(firstPart));

    Background e1decode({E1DECODE_PATH, "--follow", "--events", capture_.string()});
    ASSERT_TRUE(e1decode.readUntil(",1,network,r2,1,0001\n")) << e1decode.output();
    std::ofstream(capture_, std::ios::binary | std::ios::app)
        .write(bytes.data() + firstPart, static_cast<std::streamsize>(bytes.size() - firstPart));
    ASSERT_TRUE(e1decode.readUntil(",1,network,status,23,")) << e1decode.output();
    EXPECT_EQ(e1decode.interruptAndWait(), 0);
    EXPECT_NE(e1decode.output().find(",1,network,callerid,1140041234,"), std::string::npos);
}

// Files that cannot be followed: following ends at once with the error.
enum class Unfollowable { NotACapture, Folder, Device, Missing };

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
    switch (GetParam().file) {
    case Unfollowable::NotACapture:
        std::ofstream(file) << "RIFF....WAVEfmt this is not a capture";
        break;
    case Unfollowable::Folder:
        file = folder_ / "captures";
        std::filesystem::create_directory(file);
        break;
    case Unfollowable::Device:
        file = "/dev/zero";
        break;
    case Unfollowable::Missing:
        break;
    }
    const auto errors = folder_ / "stderr.txt";
    Background e1decode({E1DECODE_PATH, "--follow", "--events", file.string()}, {.errors = errors});
    EXPECT_EQ(e1decode.waitForExit(), 1);
    const std::string err = fileBytes(errors);
    EXPECT_NE(err.find("e1decode: " + file.string() + ": " + GetParam().error), std::string::npos)
        << err;
}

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
    std::string report;
};

class E1DecodeFollowChangeTest : public E1DecodeTest,
                                 public ::testing::WithParamInterface<ChangeCase>
{
};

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
                        {.errors = errors});
    ASSERT_TRUE(e1decode.readUntil(",1,network,status,23,")) << e1decode.output();
    switch (GetParam().change) {
    case Change::Truncated: {
        std::filesystem::resize_file(capture_, 0);
        ASSERT_TRUE(e1decode.readUntil(",error,107,")) << e1decode.output();
        const std::string bytes = fileBytes(later);
        std::ofstream(capture_, std::ios::binary | std::ios::app)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        break;
    }
    case Change::Replaced:
        std::filesystem::rename(later, capture_);
        break;
    case Change::Deleted:
        std::filesystem::remove(capture_);
        ASSERT_TRUE(e1decode.readUntil(",error,107,")) << e1decode.output();
        std::filesystem::rename(later, capture_);
        break;
    }
    ASSERT_TRUE(e1decode.readUntil(",5,network,callerid,1133224455,")) << e1decode.output();
    EXPECT_EQ(e1decode.interruptAndWait(), 0);
    const std::string err = fileBytes(errors);
    EXPECT_NE(err.find("e1decode: " + capture_.string() + ": " + GetParam().report),
              std::string::npos)
        << err;
    EXPECT_EQ(lines(err).size(), 1u) << err;
    const auto events = lines(e1decode.output());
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
    ASSERT_EQ(run("--record " + folder.string() + " " + capture_.string()).status, 0);
    ASSERT_EQ(run("--record " + folder.string() + " " + capture_.string()).status, 0);
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 4u);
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
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("missing.e1cap"), std::string::npos);
}

TEST_F(E1DecodeTest, ATruncatedCaptureIsReportedAndItsCallsKept)
{
    const std::string json = std::string(kTwoCalls).replace(1, 0, "\"truncated\": true,");
    run("--write-capture " + writePlan(json).string() + " " + capture_.string());
    const CommandRun result = run(capture_.string());
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.err.find("ends inside a chunk at offset"), std::string::npos) << result.err;
    EXPECT_EQ(lines(result.out).size(), 3u);
}

TEST_F(E1DecodeTest, AnInvalidCallListIsRefusedNamingTheMember)
{
    const auto plan = writePlan(R"({"calls": [{"channel": 0}]})");
    const CommandRun result = run("--write-capture " + plan.string() + " " + capture_.string());
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("calls[0].channel"), std::string::npos) << result.err;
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
    EXPECT_NE(csv[1].find(",1,incoming,1,,2000,1,yes,"), std::string::npos) << csv[1];

    const CommandRun early =
        run("--write-capture " + writePlan(R"({"calls": [{"at": 0}]})").string() + " " +
            capture_.string());
    EXPECT_EQ(early.status, 1);
    EXPECT_NE(early.err.find("calls[0].at: must be a number from 0.05"), std::string::npos)
        << early.err;
}

} // namespace
} // namespace e1::test
