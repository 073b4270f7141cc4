// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"

#include "jsonreader/jsonerror.h"
#include "jsonreader/textfile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace jsonreader {
namespace {

// Checks that a text file is read whole and that whatever cannot be read as one is refused with a
// message in the caller's language. Each test makes something at the same path, reads it through
// read(), which turns a JsonError into its message, and TearDown clears the path for the next. The
// path carries the process id, so test processes running side by side do not meet.
class TextFile : public ::testing::Test
{
protected:
    void TearDown() override { std::filesystem::remove_all(path); }

    // The reader's message for the file at path, or its text.
    std::string read(const Phrases &phrases) const
    {
        try {
            return readText(path, phrases);
        } catch (const JsonError &error) {
            return error.what();
        }
    }

    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("jsonreader-text-" + std::to_string(::getpid()));
};

TEST_F(TextFile, IsReadWhole)
{
    // The newline and the run of 10000 spaces must come back unchanged, as the text is compared
    // whole.
    const std::string text = "{\"a\":\n" + std::string(10000, ' ') + "1}";
    std::ofstream(path, std::ios::binary) << text;
    EXPECT_EQ(read(kEnglish), text);
}

// One kind of thing at the path and the refusal expected for it in each language.
struct Unreadable
{
    const char *name;
    // Makes the thing to read at path.
    std::function<void(const std::filesystem::path &path)> make;
    const char *portuguese;
    const char *english;
};

// Joins the path and clean-up of TextFile to the parameter, which TextFile's own tests do without.
class UnreadableFile : public TextFile, public ::testing::WithParamInterface<Unreadable>
{
};

TEST_P(UnreadableFile, IsRefusedInTheReadersLanguage)
{
    // Made once and read twice, so the first refusal must leave it as it was. Opening a FIFO that
    // has no writer normally blocks, so that refusal must also come without waiting for one.
    GetParam().make(path);
    EXPECT_EQ(read(kPortuguese), GetParam().portuguese);
    EXPECT_EQ(read(kEnglish), GetParam().english);
}

// The Device case is a symbolic link to /dev/null: the link is followed and its target is what the
// message names. Removing the path afterwards removes only the link.
INSTANTIATE_TEST_SUITE_P(
    Kinds, UnreadableFile,
    ::testing::Values(
        Unreadable{"Missing", [](const auto &) {}, "o arquivo não existe",
                   "the file does not exist"},
        Unreadable{"Folder", [](const auto &path) { std::filesystem::create_directory(path); },
                   "é uma pasta, não um arquivo", "is a folder, not a file"},
        Unreadable{"Fifo", [](const auto &path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
                   "é um FIFO, não um arquivo comum", "is a FIFO, not a regular file"},
        Unreadable{"Device",
                   [](const auto &path) { std::filesystem::create_symlink("/dev/null", path); },
                   "é um dispositivo, não um arquivo comum", "is a device, not a regular file"},
        Unreadable{"LargerThan64MB",
                   [](const auto &path) {
                       // resize_file needs a file that exists, so one byte is written first.
                       std::ofstream(path).put('{');
                       // One byte past the limit, reached by extending the file instead of writing
                       // 64 MB.
                       std::filesystem::resize_file(path, kMaxTextBytes + 1);
                   },
                   "o arquivo tem mais de 64 MB", "the file is larger than 64 MB"}),
    byName);

} // namespace
} // namespace jsonreader
