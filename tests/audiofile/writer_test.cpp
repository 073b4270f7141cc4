// SPDX-License-Identifier: Apache-2.0
#include "audiofile/formats.h"

#include "casenames.h"
#include "filebytes.h"
#include "wavreader.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace audiofile {
namespace {

using wav::test::readWav;

// Samples that differ from their neighbours, so that a sample lost or moved
// shows.
std::vector<std::int16_t> ramp(std::size_t count, int from)
{
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<std::int16_t>((from + static_cast<int>(i)) * 7 % 30000);
    return samples;
}

std::vector<std::int16_t> joined(std::vector<std::int16_t> first,
                                 const std::vector<std::int16_t> &then)
{
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// The WAV row's writer, as every user of the table gets it.
class WavRowWriter : public ::testing::Test
{
protected:
    WavRowWriter() { std::filesystem::create_directories(folder_); }
    ~WavRowWriter() override { std::filesystem::remove_all(folder_); }

    std::unique_ptr<Writer> make(const WriterSettings &settings = {})
    {
        const Format *wav = formatWithCode("wav");
        EXPECT_NE(wav, nullptr);
        std::error_code error;
        auto writer = wav ? wav->make(path_, settings, error) : nullptr;
        EXPECT_NE(writer, nullptr) << error.message();
        return writer;
    }

    std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() / ("audiofile-" + std::to_string(::getpid()));
    std::filesystem::path path_ = folder_ / "call.wav";
};

TEST_F(WavRowWriter, AFlushMakesWhatCameBeforeItPlayableAndCloseTheRest)
{
    auto writer = make();
    ASSERT_NE(writer, nullptr);
    const auto first = ramp(8000, 0);
    ASSERT_TRUE(writer->append(first));
    EXPECT_EQ(writer->samples(), 8000u);
    EXPECT_EQ(writer->flushedSamples(), 0u);
    ASSERT_TRUE(writer->flush());
    EXPECT_EQ(writer->flushedSamples(), 8000u);
    const auto flushed = readWav(path_);
    EXPECT_EQ(flushed.dataSize, 16000u);
    EXPECT_EQ(flushed.dataOffset + flushed.dataSize, flushed.fileSize);
    EXPECT_EQ(flushed.pcm, first);

    const auto then = ramp(3001, 8000);
    ASSERT_TRUE(writer->append(then));
    EXPECT_EQ(writer->samples(), 11001u);
    EXPECT_EQ(readWav(path_).dataSize, 16000u) << "what came after the flush waits for the next";
    ASSERT_TRUE(writer->close());
    const auto closed = readWav(path_);
    EXPECT_EQ(closed.riff, "RIFF");
    EXPECT_EQ(closed.riffSize + 8, closed.fileSize);
    EXPECT_EQ(closed.sampleRate, 8000u);
    EXPECT_EQ(closed.channels, 1);
    EXPECT_EQ(closed.bitsPerSample, 16);
    EXPECT_EQ(closed.pcm, joined(first, then));
}

struct Layout
{
    const char *name;
    WriterSettings settings;
    std::size_t frames; // samples per channel
    std::uint16_t formatTag;
    std::uint32_t dataSize;
};

void PrintTo(const Layout &layout, std::ostream *out)
{
    *out << layout.name;
}

class WavRowLayout : public WavRowWriter, public ::testing::WithParamInterface<Layout>
{
};

TEST_P(WavRowLayout, IsTheOneItIsMadeFor)
{
    auto writer = make(GetParam().settings);
    ASSERT_NE(writer, nullptr);
    const auto channels = static_cast<std::size_t>(GetParam().settings.channels);
    ASSERT_TRUE(writer->append(ramp(channels * GetParam().frames, 0)));
    EXPECT_EQ(writer->samples(), GetParam().frames);
    ASSERT_TRUE(writer->close());
    const auto closed = readWav(path_);
    EXPECT_EQ(closed.formatTag, GetParam().formatTag);
    EXPECT_EQ(closed.channels, GetParam().settings.channels);
    EXPECT_EQ(closed.sampleRate, 8000u);
    EXPECT_EQ(closed.dataSize, GetParam().dataSize);
    // A data chunk of odd size is followed by its pad byte.
    EXPECT_EQ(closed.dataOffset + closed.dataSize + (closed.dataSize & 1), closed.fileSize);
    EXPECT_EQ(closed.riffSize + 8, closed.fileSize);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, WavRowLayout,
    ::testing::Values(
        Layout{"StereoPcm16", {.channels = 2}, 100, 1, 400},
        Layout{"StereoALaw", {.channels = 2, .wavCoding = wav::format::ALaw}, 801, 6, 1602},
        Layout{"MonoMuLawOdd", {.wavCoding = wav::format::MuLaw}, 801, 7, 801}),
    byName);

TEST_F(WavRowWriter, RefusesATakenNameAndLeavesWhatHasIt)
{
    std::ofstream(path_) << "someone else's";
    std::error_code error;
    EXPECT_EQ(defaultFormat().make(path_, {}, error), nullptr);
    EXPECT_EQ(error, std::errc::file_exists);
    EXPECT_EQ(fileBytes(path_), "someone else's");
}

// Killed with SIGKILL after a flush and more samples, the writer leaves a
// file that plays exactly what came before the flush.
TEST_F(WavRowWriter, KilledItLeavesAFilePlayableUpToItsLastFlush)
{
    const auto flushed = ramp(8000, 0);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        std::error_code error;
        auto writer = defaultFormat().make(path_, {}, error);
        if (!writer || !writer->append(flushed) || !writer->flush() ||
            !writer->append(ramp(3000, 8000)) || ::write(ready[1], "!", 1) != 1)
            ::_exit(1);
        ::pause();
        ::_exit(2);
    }
    ::close(ready[1]);
    char signal = 0;
    EXPECT_EQ(::read(ready[0], &signal, 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child stopped early";

    const auto left = readWav(path_);
    EXPECT_EQ(left.riff, "RIFF");
    EXPECT_EQ(left.wave, "WAVE");
    EXPECT_EQ(left.dataSize, 16000u);
    EXPECT_LE(left.dataOffset + left.dataSize, left.fileSize);
    EXPECT_EQ(left.pcm, flushed);
}

} // namespace
} // namespace audiofile
