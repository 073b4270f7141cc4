// SPDX-License-Identifier: Apache-2.0
// The readers of the formats that are read back (to be re-encoded): what
// they take, what they refuse, and a file cut short.
#include "audiofile/formats.h"

#include "wav/g711.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>

namespace audiofile {
namespace {

std::vector<std::int16_t> ramp(std::size_t count)
{
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<std::int16_t>(static_cast<int>(i * 37 % 20000) - 10000);
    return samples;
}

class Reading : public ::testing::Test
{
protected:
    Reading() { std::filesystem::create_directories(folder_); }
    ~Reading() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path write(const char *code, const WriterSettings &settings,
                                const std::vector<std::int16_t> &samples)
    {
        const Format &format = *formatWithCode(code);
        auto path = folder_ / ("call" + std::string(format.extension));
        std::error_code error;
        auto writer = format.make(path, settings, error);
        EXPECT_NE(writer, nullptr) << error.message();
        EXPECT_TRUE(writer && writer->append(samples) && writer->close());
        return path;
    }

    // Every sample the format's reader gives, a few at a time; its problem.
    std::vector<std::int16_t> read(const char *code, const std::filesystem::path &path,
                                   std::string &problem, int &channels)
    {
        const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(descriptor, 0);
        const auto reader = formatWithCode(code)->read(descriptor, problem);
        if (!reader)
            return {};
        channels = reader->channels();
        std::vector<std::int16_t> samples;
        std::vector<std::int16_t> buffer(333);
        while (const std::size_t got = reader->read(buffer)) {
            EXPECT_EQ(got % static_cast<std::size_t>(channels), 0u) << "whole frames";
            samples.insert(samples.end(), buffer.begin(),
                           buffer.begin() + static_cast<std::ptrdiff_t>(got));
        }
        problem = reader->problem();
        return samples;
    }

    std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() / ("audiofile-reader-" + std::to_string(::getpid()));
};

TEST_F(Reading, AWavInG711GivesItsSamplesDecoded)
{
    const auto samples = ramp(2 * 1001);
    for (const int coding : {wav::format::ALaw, wav::format::MuLaw}) {
        const auto path = write("wav", {.channels = 2, .wavCoding = coding}, samples);
        std::string problem;
        int channels = 0;
        const auto got = read("wav", path, problem, channels);
        EXPECT_EQ(problem, "");
        EXPECT_EQ(channels, 2);
        ASSERT_EQ(got.size(), samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const std::int16_t expected =
                coding == wav::format::ALaw
                    ? wav::linearFromALaw(wav::aLawFromLinear(samples[i]))
                    : wav::linearFromMuLaw(wav::muLawFromLinear(samples[i]));
            ASSERT_EQ(got[i], expected) << "sample " << i;
        }
        std::filesystem::remove(path);
    }
}

// A header that says more than the file holds (a file cut short after its
// header's update) reads what the file holds.
TEST_F(Reading, AWavCutShortGivesWhatItHolds)
{
    const auto samples = ramp(5000);
    const auto path = write("wav", {}, samples);
    std::filesystem::resize_file(path, 44 + 2 * 3000 + 1);
    std::string problem;
    int channels = 0;
    const auto got = read("wav", path, problem, channels);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(got, std::vector<std::int16_t>(samples.begin(), samples.begin() + 3000));
}

TEST_F(Reading, AFlacCutInTheMiddleOfAFrameGivesItsWholeFrames)
{
    const auto samples = ramp(8000);
    const auto path = write("flac", {}, samples);
    std::filesystem::resize_file(path, std::filesystem::file_size(path) * 2 / 3);
    std::string problem;
    int channels = 0;
    const auto got = read("flac", path, problem, channels);
    EXPECT_EQ(channels, 1);
    ASSERT_GT(got.size(), 0u);
    EXPECT_EQ(got.size() % 1152, 0u) << "whole frames only";
    EXPECT_EQ(got, std::vector<std::int16_t>(samples.begin(),
                                             samples.begin() + static_cast<long>(got.size())));
}

using namespace std::string_view_literals;

struct Refused
{
    const char *code;
    std::string_view bytes;
    const char *problem;
};

void PrintTo(const Refused &refused, std::ostream *out)
{
    *out << refused.code << " of " << refused.bytes.size() << " bytes";
}

class ReadingRefuses : public Reading, public ::testing::WithParamInterface<Refused>
{
};

TEST_P(ReadingRefuses, WhatIsNotARecordingOfItsFormat)
{
    const auto path = folder_ / "other";
    std::ofstream(path, std::ios::binary)
        .write(GetParam().bytes.data(), static_cast<std::streamsize>(GetParam().bytes.size()));
    std::string problem;
    int channels = 0;
    EXPECT_TRUE(read(GetParam().code, path, problem, channels).empty());
    EXPECT_EQ(problem, GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadingRefuses,
    ::testing::Values(Refused{"wav", ""sv, "not a WAV file"},
                      Refused{"wav", "fLaC and more"sv, "not a WAV file"},
                      Refused{"wav", "RIFF\x24\0\0\0WAVEdata\0\0\0\0"sv,
                              "a WAV file without its format and data chunks"},
                      Refused{"flac", ""sv, "not a FLAC file"},
                      Refused{"flac", "RIFF\x24\0\0\0WAVE"sv, "not a FLAC file"}),
    [](const auto &info) { return std::string(info.param.code) + std::to_string(info.index); });

TEST_F(Reading, AWavOfAnotherRateIsRefused)
{
    // 16-bit PCM mono at 44.1 kHz.
    const unsigned char header[] = {'R', 'I', 'F',  'F',  36,  0,   0,    0,    'W', 'A', 'V',
                                    'E', 'f', 'm',  't',  ' ', 16,  0,    0,    0,   1,   0,
                                    1,   0,   0x44, 0xAC, 0,   0,   0x88, 0x58, 1,   0,   2,
                                    0,   16,  0,    'd',  'a', 't', 'a',  0,    0,   0,   0};
    const auto path = folder_ / "cd.wav";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(header), sizeof header);
    std::string problem;
    int channels = 0;
    EXPECT_TRUE(read("wav", path, problem, channels).empty());
    EXPECT_EQ(problem, "a WAV file of another coding than a recording's (16-bit PCM, A-law or "
                       "µ-law, mono or stereo at 8 kHz)");
}

} // namespace
} // namespace audiofile
