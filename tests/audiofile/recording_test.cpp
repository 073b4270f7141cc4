// SPDX-License-Identifier: Apache-2.0
// Every format's recordings as a call makes them: written as it goes, killed,
// on a full disk, and read back by the format's own decoder.
#include "audiofile/formats.h"

#include "casenames.h"
#include "decodedaudio.h"
#include "filebytes.h"
#include "smalldisk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <fstream>
#include <map>
#include <numbers>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace audiofile {
namespace {

using test::decodeAudio;

constexpr std::size_t kRate = 8000;
// A call's sound arrives 20 ms at a time.
constexpr std::size_t kChunk = 160;
// What e1decode and the board library let wait for a flush.
constexpr std::size_t kFlushLag = kRate / 2;

// Something like speech, the same for any run: a voice's harmonics under a
// slow vibrato, in bursts of 0.8 s with pauses of 0.4 s. The right channel,
// when there is one, speaks in the left one's pauses, a fifth higher.
std::vector<std::int16_t> speech(std::size_t frames, int channels, std::size_t from = 0)
{
    std::vector<std::int16_t> samples;
    for (std::size_t i = from; i < from + frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        for (int channel = 0; channel < channels; ++channel) {
            const bool talking = (std::fmod(t, 1.2) < 0.8) == (channel == 0);
            const double pitch = (channel == 0 ? 140.0 : 210.0) + 8 * std::sin(2 * t);
            double value = 0;
            for (int harmonic = 1; harmonic < 14; ++harmonic)
                value += std::sin(2 * std::numbers::pi * pitch * harmonic * t) / harmonic;
            samples.push_back(static_cast<std::int16_t>(talking ? 2500 * value : 0));
        }
    }
    return samples;
}

std::vector<std::int16_t> asSamples(const std::vector<float> &decoded)
{
    std::vector<std::int16_t> samples;
    for (const float value : decoded)
        samples.push_back(static_cast<std::int16_t>(std::lround(value * 32768.0f)));
    return samples;
}

struct Case
{
    const char *code;
    int channels;
};

void PrintTo(const Case &given, std::ostream *out)
{
    *out << given.code << " " << given.channels;
}

class Recording : public ::testing::TestWithParam<Case>
{
protected:
    Recording() { std::filesystem::create_directories(folder_); }
    ~Recording() override { std::filesystem::remove_all(folder_); }

    const Format &format() const { return *formatWithCode(GetParam().code); }
    int channels() const { return GetParam().channels; }
    bool lossless() const { return format().read != nullptr; }

    std::unique_ptr<Writer> make(const std::filesystem::path &path)
    {
        std::error_code error;
        auto writer = format().make(path, {.channels = channels()}, error);
        EXPECT_NE(writer, nullptr) << error.message();
        return writer;
    }

    // Writes `frames` of speech from `from` on, 20 ms at a time, flushing
    // as e1decode does: whenever half a second waits. False once the
    // writer fails.
    bool writeAsACall(Writer &writer, std::size_t frames, std::size_t from = 0)
    {
        for (std::size_t at = from; at < from + frames; at += kChunk) {
            if (!writer.append(speech(kChunk, channels(), at)))
                return false;
            if (writer.samples() - writer.flushedSamples() >= kFlushLag && !writer.flush())
                return false;
        }
        return true;
    }

    std::filesystem::path path() const
    {
        return folder_ / (std::string("call") + std::string(format().extension));
    }

    std::filesystem::path folder_ = std::filesystem::temp_directory_path() /
                                    ("audiofile-recording-" + std::to_string(::getpid()));
};

TEST_P(Recording, ClosedItHoldsEverySampleThatCame)
{
    const std::size_t frames = 2 * kRate + 2345;
    auto writer = make(path());
    ASSERT_NE(writer, nullptr);
    ASSERT_TRUE(writer->append(speech(frames, channels())));
    EXPECT_EQ(writer->samples(), frames);
    ASSERT_TRUE(writer->close());
    EXPECT_EQ(writer->flushedSamples(), frames);

    const auto decoded = decodeAudio(path());
    EXPECT_EQ(decoded.problem, "");
    EXPECT_EQ(decoded.channels, channels());
    // Opus trims its last packet's padding to the sample: the granule of
    // its last page says where the sound ends.
    EXPECT_NEAR(decoded.seconds(), static_cast<double>(frames) / kRate, 1e-3);
    if (lossless()) {
        EXPECT_EQ(asSamples(decoded.samples), speech(frames, channels()));
    }
}

TEST_P(Recording, ItsNameHoldsItsWholeHeaderFromTheStart)
{
    auto writer = make(path());
    ASSERT_NE(writer, nullptr);
    if (format().read) {
        const auto decoded = decodeAudio(path());
        EXPECT_EQ(decoded.problem, "");
        EXPECT_EQ(decoded.channels, channels());
        EXPECT_EQ(decoded.samples.size(), 0u);
    } else {
        // Ogg Opus: its two header pages, whole, which opusfile reads only
        // once a page of sound follows them.
        const std::string bytes = fileBytes(path());
        EXPECT_EQ(bytes.substr(0, 4), "OggS");
        const auto head = bytes.find("OpusHead");
        ASSERT_NE(head, std::string::npos);
        EXPECT_EQ(static_cast<int>(bytes[head + 9]), channels());
        const auto tags = bytes.find("OpusTags");
        ASSERT_NE(tags, std::string::npos);
        // The last page is whole: its segments' lengths end the file.
        const auto page = bytes.rfind("OggS");
        ASSERT_LT(page, tags);
        const auto segments = static_cast<unsigned char>(bytes.at(page + 26));
        std::size_t end = page + 27 + segments;
        for (std::size_t i = 0; i < segments; ++i)
            end += static_cast<unsigned char>(bytes.at(page + 27 + i));
        EXPECT_EQ(end, bytes.size());
    }
}

TEST_P(Recording, ClosedWithoutSoundItStillPlays)
{
    auto writer = make(path());
    ASSERT_NE(writer, nullptr);
    ASSERT_TRUE(writer->close());
    const auto decoded = decodeAudio(path());
    EXPECT_EQ(decoded.problem, "");
    EXPECT_EQ(decoded.channels, channels());
    EXPECT_LE(decoded.seconds(), 0.001);
}

TEST_P(Recording, AFlushMakesAllButAFewMillisecondsPlayable)
{
    auto writer = make(path());
    ASSERT_NE(writer, nullptr);
    ASSERT_TRUE(writeAsACall(*writer, 3 * kRate + 7 * kChunk));
    ASSERT_TRUE(writer->flush());
    // FLAC writes whole frames of 1152 samples, Opus whole packets of 20 ms.
    EXPECT_LT(writer->samples() - writer->flushedSamples(), 1152u);
    const auto decoded = decodeAudio(path());
    EXPECT_EQ(decoded.problem, "");
    EXPECT_GE(decoded.seconds() + 1e-3, static_cast<double>(writer->flushedSamples()) / kRate)
        << "the file as it stands plays what the writer says is flushed";
}

// Killed with SIGKILL in the middle of a call written as e1decode writes
// one, the file plays up to at most half a second before where it stopped.
TEST_P(Recording, KilledItPlaysToWithinHalfASecondOfItsEnd)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        std::error_code error;
        auto writer = format().make(path(), {.channels = channels()}, error);
        if (!writer || !writeAsACall(*writer, 3 * kRate + 37 * kChunk))
            ::_exit(1);
        const std::uint64_t written = writer->samples();
        if (::write(ready[1], &written, sizeof written) != sizeof written)
            ::_exit(1);
        ::pause();
        ::_exit(2);
    }
    ::close(ready[1]);
    std::uint64_t written = 0;
    EXPECT_EQ(::read(ready[0], &written, sizeof written), static_cast<ssize_t>(sizeof written));
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child stopped early";

    const auto decoded = decodeAudio(path());
    EXPECT_EQ(decoded.problem, "");
    EXPECT_EQ(decoded.channels, channels());
    EXPECT_GE(decoded.seconds(), static_cast<double>(written) / kRate - 0.5);
    EXPECT_LE(decoded.seconds(), static_cast<double>(written) / kRate + 1e-3);
    if (lossless()) {
        const auto heard = asSamples(decoded.samples);
        EXPECT_EQ(heard, speech(heard.size() / static_cast<std::size_t>(channels()), channels()));
    }
}

TEST_P(Recording, AFullDiskStopsItAndWhatWasFlushedStillPlays)
{
    SmallDisk disk(64 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "a full disk needs a small tmpfs: " << disk.whyNot();
    const auto file = disk / ("call" + std::string(format().extension));
    std::error_code error;
    auto writer = format().make(file, {.channels = channels()}, error);
    ASSERT_NE(writer, nullptr) << error.message();
    // At 16 kb/s, Opus fills 64 KiB in half a minute; give it far more.
    EXPECT_FALSE(writeAsACall(*writer, 600 * kRate)) << "the disk never filled";
    EXPECT_EQ(writer->error(), std::errc::no_space_on_device);
    const std::uint64_t flushed = writer->flushedSamples();
    EXPECT_GT(flushed, 0u);
    EXPECT_FALSE(writer->append(speech(kChunk, channels()))) << "it writes no more";
    EXPECT_FALSE(writer->close());

    const auto decoded = decodeAudio(file);
    EXPECT_EQ(decoded.channels, channels());
    EXPECT_GE(decoded.seconds() + 1e-3, static_cast<double>(flushed) / kRate);
    if (lossless()) {
        const auto heard = asSamples(decoded.samples);
        EXPECT_EQ(heard, speech(heard.size() / static_cast<std::size_t>(channels()), channels()));
    }
}

TEST_P(Recording, RefusesATakenNameAndLeavesWhatHasIt)
{
    std::ofstream(path()) << "someone else's";
    std::error_code error;
    EXPECT_EQ(format().make(path(), {.channels = channels()}, error), nullptr);
    EXPECT_EQ(error, std::errc::file_exists);
    EXPECT_EQ(fileBytes(path()), "someone else's");
}

TEST_P(Recording, ThroughALinkItWritesNothing)
{
    const auto target = folder_ / "elsewhere";
    std::filesystem::create_symlink(target, path());
    std::error_code error;
    EXPECT_EQ(format().make(path(), {.channels = channels()}, error), nullptr);
    EXPECT_EQ(error, std::errc::file_exists);
    EXPECT_FALSE(std::filesystem::exists(target));
}

INSTANTIATE_TEST_SUITE_P(Formats, Recording,
                         ::testing::Values(Case{"wav", 1}, Case{"wav", 2}, Case{"flac", 1},
                                           Case{"flac", 2}, Case{"opus", 1}, Case{"opus", 2}),
                         [](const auto &info) {
                             return spelledName(info.param.code) +
                                    (info.param.channels == 2 ? "Stereo" : "Mono");
                         });

class OpusRecording : public ::testing::Test
{
protected:
    OpusRecording() { std::filesystem::create_directories(folder_); }
    ~OpusRecording() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path record(const std::string &name, int channels, int bitrate,
                                 std::size_t frames)
    {
        auto path = folder_ / (name + ".opus");
        std::error_code error;
        auto writer =
            formatWithCode("opus")->make(path, {.channels = channels, .bitrate = bitrate}, error);
        EXPECT_NE(writer, nullptr) << error.message();
        if (writer) {
            EXPECT_TRUE(writer->append(speech(frames, channels)));
            EXPECT_TRUE(writer->close());
        }
        return path;
    }

    std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() / ("audiofile-opus-" + std::to_string(::getpid()));
};

TEST_F(OpusRecording, TakesTheBitrateItIsGiven)
{
    const std::size_t frames = 20 * kRate;
    std::map<int, double> bytesPerSecondAt;
    for (const int bitrate : {0, 8, 16, 32})
        bytesPerSecondAt[bitrate] = static_cast<double>(std::filesystem::file_size(record(
                                        "at" + std::to_string(bitrate), 1, bitrate, frames))) /
                                    (static_cast<double>(frames) / kRate);
    const auto bytesPerSecond = [&](int bitrate) { return bytesPerSecondAt.at(bitrate); };
    // 16 kb/s is the default; the variable bitrate spends less on the
    // pauses, never more than the bitrate on the whole.
    EXPECT_EQ(bytesPerSecond(0), bytesPerSecond(16));
    EXPECT_LT(bytesPerSecond(8), bytesPerSecond(16));
    EXPECT_LT(bytesPerSecond(16), bytesPerSecond(32));
    for (const int bitrate : {8, 16, 32})
        EXPECT_LT(bytesPerSecond(bitrate) * 8 / 1000, bitrate * 1.1) << bitrate;
}

// Each side of a stereo recording is a stream of its own: what one side
// says is not heard on the other.
TEST_F(OpusRecording, OneSideIsNotHeardOnTheOther)
{
    const auto decoded = decodeAudio(record("stereo", 2, 0, 10 * kRate));
    ASSERT_EQ(decoded.channels, 2);
    // The first burst: the left talks, the right is silent.
    auto left = decoded.channel(0);
    auto right = decoded.channel(1);
    left.resize(48000 * 7 / 10);
    right.resize(left.size());
    EXPECT_LT(test::relativeLevel(right, left), -60.0);
}

} // namespace
} // namespace audiofile
