// SPDX-License-Identifier: Apache-2.0
#include "audiofile/formats.h"

#include "casenames.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace audiofile {
namespace {

struct Row
{
    const char *code;
    const char *extension;
    const char *mimeType;
};

void PrintTo(const Row &row, std::ostream *out)
{
    *out << row.code;
}

// Every format the table must hold, the default first.
constexpr Row kRows[] = {
    {"wav", ".wav", "audio/wav"},
};

TEST(FormatTable, HoldsEachFormatInOrderTheDefaultFirst)
{
    ASSERT_EQ(formats().size(), std::size(kRows));
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        EXPECT_EQ(formats()[i].code, kRows[i].code);
        EXPECT_EQ(formats()[i].extension, kRows[i].extension);
        EXPECT_EQ(formats()[i].mimeType, kRows[i].mimeType);
        EXPECT_NE(formats()[i].make, nullptr) << kRows[i].code;
    }
    EXPECT_EQ(&defaultFormat(), &formats().front());
}

class FormatRow : public ::testing::TestWithParam<Row>
{
};

TEST_P(FormatRow, IsFoundByItsCodeItsExtensionAndItsFilesNames)
{
    const Format *byCode = formatWithCode(GetParam().code);
    ASSERT_NE(byCode, nullptr);
    EXPECT_EQ(byCode->extension, GetParam().extension);
    EXPECT_EQ(byCode->mimeType, GetParam().mimeType);
    EXPECT_EQ(formatWithExtension(GetParam().extension), byCode);
    EXPECT_EQ(formatOfFile(std::string("09/GLogger01-20261214_093105") + GetParam().extension),
              byCode);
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

INSTANTIATE_TEST_SUITE_P(Codes, UnknownCode,
                         ::testing::Values("", "WAV", "Wav", ".wav", "wav ", "flac", "opus"),
                         [](const auto &info) { return spelledName(info.param); });

class UnknownExtension : public ::testing::TestWithParam<const char *>
{
};

TEST_P(UnknownExtension, IsRefused)
{
    EXPECT_EQ(formatWithExtension(GetParam()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Extensions, UnknownExtension,
                         ::testing::Values("", ".", "wav", ".WAV", "..wav", ".wav ", ".flac",
                                           ".opus"),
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
                                           "calls.wav/", "call.flac"),
                         [](const auto &info) { return spelledName(info.param); });

} // namespace
} // namespace audiofile
