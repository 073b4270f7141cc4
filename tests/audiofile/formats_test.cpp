// SPDX-License-Identifier: Apache-2.0
#include "audiofile/formats.h"

#include "casenames.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace audiofile {
namespace {

// Holds the table of audio formats to a copy of its rows, kRows, and tries the ways to look a row
// up. The FormatTable tests look at the table as a whole, FormatRow finds each row by code,
// extension and file name, and the Unknown suites give near misses that must find nothing. Bitrate
// checks bitrateProblem, which answers with an empty string when it takes the bitrate.
struct Row
{
    const char *code;
    const char *extension;
    const char *mimeType;
};

// GoogleTest finds this through Row's namespace, so it must stay there; without it a failure would
// show the row as raw bytes.
void PrintTo(const Row &row, std::ostream *out)
{
    *out << row.code;
}

// Every format the table must hold, the default first.
constexpr Row kRows[] = {
    {"wav", ".wav", "audio/wav"},
    {"flac", ".flac", "audio/flac"},
    {"opus", ".opus", "audio/ogg"},
};

TEST(FormatTable, HoldsEachFormatInOrderTheDefaultFirst)
{
    // An ASSERT, because the loop indexes formats() by the size of kRows and would run past the
    // end of a shorter table.
    ASSERT_EQ(formats().size(), std::size(kRows));
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        EXPECT_EQ(formats()[i].code, kRows[i].code);
        EXPECT_EQ(formats()[i].extension, kRows[i].extension);
        EXPECT_EQ(formats()[i].mimeType, kRows[i].mimeType);
        EXPECT_NE(formats()[i].make, nullptr) << kRows[i].code;
    }
    // Compares addresses: the default must be the first row itself, not an equal copy.
    EXPECT_EQ(&defaultFormat(), &formats().front());
}

class FormatRow : public ::testing::TestWithParam<Row>
{
};

TEST_P(FormatRow, IsFoundByItsCodeItsExtensionAndItsFilesNames)
{
    const Format *byCode = formatWithCode(GetParam().code);
    // Stops here on null, since the next lines read through the pointer.
    ASSERT_NE(byCode, nullptr);
    EXPECT_EQ(byCode->extension, GetParam().extension);
    EXPECT_EQ(byCode->mimeType, GetParam().mimeType);
    // The lookups must agree on the very same row, by address.
    EXPECT_EQ(formatWithExtension(GetParam().extension), byCode);
    EXPECT_EQ(formatOfFile(std::string("09/GLogger01-20261214_093105") + GetParam().extension),
              byCode);
    // A dot earlier in the name must not mislead: in a.b-ch07.wav only .wav, the last part,
    // counts.
    EXPECT_EQ(formatOfFile(std::string("/calls/a.b-ch07") + GetParam().extension), byCode);
}

INSTANTIATE_TEST_SUITE_P(Rows, FormatRow, ::testing::ValuesIn(kRows),
                         [](const auto &info) { return spelledName(info.param.code); });

// What no row has: another case, a missing or doubled dot, a space, a
// format the table does not hold, nothing at all.
class UnknownCode : public ::testing::TestWithParam<const char *>
{
};

TEST_P(UnknownCode, IsRefused)
{
    EXPECT_EQ(formatWithCode(GetParam()), nullptr);
}

// GoogleTest wants test names that are unique, not empty and free of dots and spaces, so these
// values cannot name their tests as they stand.
INSTANTIATE_TEST_SUITE_P(Codes, UnknownCode,
                         ::testing::Values("", "WAV", "Wav", ".wav", "wav ", "FLAC", "ogg", "mp3"),
                         [](const auto &info) { return spelledName(info.param); });

class UnknownExtension : public ::testing::TestWithParam<const char *>
{
};

TEST_P(UnknownExtension, IsRefused)
{
    EXPECT_EQ(formatWithExtension(GetParam()), nullptr);
}

// The reverse of the codes: "wav" is a code but no extension, and ".wav" an extension but no code.
// ".ogg" finds nothing although Opus files have the type audio/ogg.
INSTANTIATE_TEST_SUITE_P(Extensions, UnknownExtension,
                         ::testing::Values("", ".", "wav", ".WAV", "..wav", ".wav ", ".ogg",
                                           ".Opus", ".fla"),
                         [](const auto &info) { return spelledName(info.param); });

class FileOfUnknownFormat : public ::testing::TestWithParam<const char *>
{
};

TEST_P(FileOfUnknownFormat, IsRefused)
{
    EXPECT_EQ(formatOfFile(GetParam()), nullptr);
}

// A name whose extension is not a format's: none, another case, one after
// the format's, a file whose whole name is the extension, a folder's.
INSTANTIATE_TEST_SUITE_P(Files, FileOfUnknownFormat,
                         ::testing::Values("", "call", "09/call.WAV", "call.wav.tmp", ".wav",
                                           "calls.wav/", "call.ogg", "call.opus.part"),
                         [](const auto &info) { return spelledName(info.param); });

TEST(FormatTable, NamesItsCodesForAMessage)
{
    // The whole text in the table's order, so a format added to the table changes this line as
    // well as kRows.
    EXPECT_EQ(formatCodes(), "wav, flac, opus");
}

struct BitrateCase
{
    const char *name;
    const char *code;
    int channels;
    // In kb/s; 0 asks for the format's default, and is the one value tried here that wav takes.
    int bitrate;
    // Empty when taken; else how the refusal begins.
    const char *refusal;
};

void PrintTo(const BitrateCase &given, std::ostream *out)
{
    *out << given.name;
}

class Bitrate : public ::testing::TestWithParam<BitrateCase>
{
};

TEST_P(Bitrate, IsTakenWithinItsFormatsRangeAndRefusedNamingTheChoices)
{
    // The format is dereferenced unchecked, so a case's code must be one the table holds.
    const std::string problem =
        bitrateProblem(*formatWithCode(GetParam().code), GetParam().channels, GetParam().bitrate);
    if (std::string_view(GetParam().refusal).empty()) {
        EXPECT_EQ(problem, "");
        return;
    }
    // Only as much of the message as the case gives is compared; the choices that follow are
    // looked for separately, and even the refusals for wav and flac must list those of opus.
    EXPECT_EQ(problem.substr(0, std::string_view(GetParam().refusal).size()), GetParam().refusal);
    EXPECT_NE(problem.find("opus: 6 to 64 kb/s mono (16 by default), 24 to 128 kb/s stereo (24 by "
                           "default)"),
              std::string::npos)
        << problem;
}

// The mono limits are tried from both sides: 5 refused and 6 taken, 64 taken and 65 refused. 16 is
// the mono default yet too low for stereo, so it shows that the channel count picks the range.
INSTANTIATE_TEST_SUITE_P(
    Cases, Bitrate,
    ::testing::Values(
        BitrateCase{"DefaultOfAFormatWithout", "wav", 1, 0, ""},
        BitrateCase{"DefaultOfOpus", "opus", 2, 0, ""},
        BitrateCase{"OpusMonoLowest", "opus", 1, 6, ""},
        BitrateCase{"OpusMonoHighest", "opus", 1, 64, ""},
        BitrateCase{"OpusStereoLowest", "opus", 2, 24, ""},
        BitrateCase{"OpusStereoHighest", "opus", 2, 128, ""},
        BitrateCase{"OpusMonoTooLow", "opus", 1, 5, "opus mono takes 6 to 64 kb/s, not 5"},
        BitrateCase{"OpusMonoTooHigh", "opus", 1, 65, "opus mono takes 6 to 64 kb/s, not 65"},
        BitrateCase{"OpusStereoBlendedBelow24", "opus", 2, 16,
                    "opus stereo takes 24 to 128 kb/s, not 16"},
        BitrateCase{"Negative", "opus", 1, -16, "opus mono takes 6 to 64 kb/s, not -16"},
        BitrateCase{"WavHasNone", "wav", 1, 16, "wav has no bitrate to choose"},
        BitrateCase{"FlacHasNone", "flac", 2, 24, "flac has no bitrate to choose"}),
    [](const auto &info) { return std::string(info.param.name); });

// A null read marks a format that the table cannot read back; code that calls read must check it
// first.
TEST(FormatTable, ReadsBackEveryLosslessFormatAndNoLossyOne)
{
    EXPECT_NE(formatWithCode("wav")->read, nullptr);
    EXPECT_NE(formatWithCode("flac")->read, nullptr);
    EXPECT_EQ(formatWithCode("opus")->read, nullptr);
}

} // namespace
} // namespace audiofile
