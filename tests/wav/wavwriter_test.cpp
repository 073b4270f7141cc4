// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "filesizelimit.h"
#include "takennames.h"
#include "wav/wavwriter.h"
#include "wavreader.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace wav {
namespace {

using test::FileSizeLimit;

struct FullDisk
{
    const char *name;
    int format;
    rlim_t room; // bytes that still fit
};

void PrintTo(const FullDisk &c, std::ostream *os)
{
    *os << c.name;
}

class WavWriterFile : public ::testing::Test
{
protected:
    void TearDown() override { std::filesystem::remove(path_); }

    std::filesystem::path path_ = std::filesystem::temp_directory_path() /
                                  ("wavwriter-" + std::to_string(::getpid()) + ".wav");
};

class WavWriterOnAFullDisk : public WavWriterFile, public ::testing::WithParamInterface<FullDisk>
{
};

TEST_P(WavWriterOnAFullDisk, LeavesNoFileWhenTheHeaderDoesNotFit)
{
    {
        const FileSizeLimit full(GetParam().room);
        EXPECT_EQ(WavWriter::create(path_, GetParam().format), nullptr);
    }
    EXPECT_FALSE(std::filesystem::exists(path_));
}

INSTANTIATE_TEST_SUITE_P(Formats, WavWriterOnAFullDisk,
                         ::testing::Values(FullDisk{"Pcm16NothingFits", format::Pcm16, 0},
                                           FullDisk{"Pcm16PartOfTheHeaderFits", format::Pcm16, 20},
                                           FullDisk{"ALawNothingFits", format::ALaw, 0},
                                           FullDisk{"MuLawPartOfTheHeaderFits", format::MuLaw, 44}),
                         byName);

TEST_F(WavWriterFile, WhatIsNotARegularFileIsNeverRemoved)
{
    // A link to a device that is always full: the header fails, and
    // neither the device nor the link to it is the recording's to remove.
    std::filesystem::create_symlink("/dev/full", path_);
    EXPECT_EQ(WavWriter::create(path_, format::Pcm16), nullptr);
    EXPECT_TRUE(std::filesystem::is_symlink(path_));
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}

TEST_F(WavWriterFile, IsKeptWhenItsHeaderFitsExactly)
{
    {
        const FileSizeLimit roomForTheHeader(44);
        auto writer = WavWriter::create(path_, format::Pcm16);
        ASSERT_NE(writer, nullptr);
        EXPECT_TRUE(writer->close());
    }
    ASSERT_TRUE(std::filesystem::exists(path_));
    EXPECT_EQ(std::filesystem::file_size(path_), 44u);
}

// A disk that fills between two updates: the update fails, and the file
// keeps the header of the one before, which describes what it holds.
TEST_F(WavWriterFile, AfterAFailedWriteKeepsTheHeaderOfItsLastUpdate)
{
    auto writer = WavWriter::create(path_, format::Pcm16);
    ASSERT_NE(writer, nullptr);
    const std::vector<std::int16_t> second(8000, 1000);
    ASSERT_TRUE(writer->append(second));
    ASSERT_TRUE(writer->updateHeader());
    {
        const FileSizeLimit full(44 + 16000 + 100);
        EXPECT_TRUE(writer->append(second)) << "samples wait in memory for the next update";
        EXPECT_FALSE(writer->updateHeader());
        EXPECT_EQ(writer->error(), std::errc::file_too_large);
        EXPECT_FALSE(writer->append(second));
        EXPECT_FALSE(writer->close());
    }
    EXPECT_EQ(writer->headerSamples(), 8000u);
    const auto wav = test::readWav(path_);
    EXPECT_EQ(wav.riffSize, 36u + 16000u);
    EXPECT_EQ(wav.dataSize, 16000u);
    EXPECT_EQ(wav.pcm, second);
}

class WavWriterOverATakenName : public ::testing::TestWithParam<::test::Taken>
{
protected:
    WavWriterOverATakenName() { std::filesystem::create_directories(elsewhere_); }
    ~WavWriterOverATakenName() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() / ("wavwriter-taken-" + std::to_string(::getpid()));
    std::filesystem::path elsewhere_ = folder_ / "elsewhere";
    std::filesystem::path path_ = folder_ / "call.wav";
};

// A recording is a new file: whatever has its name is kept, a link is not
// written through, and the caller learns the name is taken.
TEST_P(WavWriterOverATakenName, IsRefusedAsTaken)
{
    ::test::take(path_, GetParam(), elsewhere_);
    std::error_code error;
    EXPECT_EQ(WavWriter::create(path_, format::Pcm16, 1, error), nullptr);
    EXPECT_EQ(error, std::errc::file_exists);
    ::test::expectUntouched(path_, GetParam(), elsewhere_);
}

INSTANTIATE_TEST_SUITE_P(Names, WavWriterOverATakenName, ::testing::ValuesIn(::test::kTakenNames),
                         byCaseName);

} // namespace
} // namespace wav
