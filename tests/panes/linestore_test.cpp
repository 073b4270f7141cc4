// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"

#include "panes/linestore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

// Checks a store of text lines that keeps them in large chunks, in memory or in a nameless file in
// a cache folder. Lines go in through append and come back singly through line, or all together
// through forEachBlock with CR LF after each, as they are saved. The first tests use memory alone.
// The later ones give the store a folder and check where the chunks lie when it can be used, when
// it cannot, and when the disk fills up partway.
std::string savedText(const LineStore &store)
{
    std::string text;
    store.forEachBlock([&text](std::string_view block) { text += block; });
    return text;
}

// Lines of varied lengths, enough to fill several chunks.
std::vector<std::string> manyLines(std::size_t count)
{
    std::vector<std::string> lines;
    // A line takes about 100 bytes with its CR LF, so 40,000 lines make some 4 MB, about two
    // chunks of 2 MiB. The last two bytes are Windows-1252 letters that are not valid UTF-8, so
    // any conversion on the way would show.
    for (std::size_t i = 0; i < count; ++i)
        lines.push_back("<12:00:00>(Porta " + std::to_string(i % 360 + 1) + ") " +
                        std::string(i % 150, static_cast<char>('a' + i % 26)) + "\xe7\xe3");
    return lines;
}

struct StoreCase
{
    const char *name;
    std::vector<std::string> lines;
    std::string saved;
};

// Listed, and named in ctest, by its name rather than its bytes.
void PrintTo(const StoreCase &c, std::ostream *out)
{
    *out << c.name;
}

class LineStoreSaves : public testing::TestWithParam<StoreCase>
{
};

TEST_P(LineStoreSaves, KeepsEveryLineAndSavesItWithCrLf)
{
    LineStore store;
    for (const std::string &line : GetParam().lines)
        store.append(line);
    // Stops here on a wrong count, since the loop indexes the expected lines up to the store's own
    // size.
    ASSERT_EQ(store.size(), GetParam().lines.size());
    for (std::size_t i = 0; i < store.size(); ++i)
        EXPECT_EQ(store.line(i), GetParam().lines[i]) << "line " << i;
    EXPECT_EQ(savedText(store), GetParam().saved);
    // The size is known without writing anything out, and must include the two bytes of each
    // line's CR LF.
    EXPECT_EQ(store.savedSize(), GetParam().saved.size());
}

// 3 MiB, more than a whole chunk. It must still come back as one piece, since line gives a single
// view.
const std::string kLongLine(3 << 20, 'x');

INSTANTIATE_TEST_SUITE_P(
    Lines, LineStoreSaves,
    testing::Values(
        StoreCase{"Empty", {}, ""}, StoreCase{"OneEmptyLine", {""}, "\r\n"},
        StoreCase{"EmptyLineThenText", {"", "<10:00:00>x"}, "\r\n<10:00:00>x\r\n"},
        StoreCase{"Windows1252Bytes",
                  {"Grava\xe7\xe3o N\xba 5", "\x80\x81\x9f\xff", std::string("a\0b", 3)},
                  "Grava\xe7\xe3o N\xba 5\r\n\x80\x81\x9f\xff\r\n" + std::string("a\0b", 3) +
                      "\r\n"},
        StoreCase{
            "LineLongerThanAChunk", {"a", kLongLine, "b"}, "a\r\n" + kLongLine + "\r\nb\r\n"}),
    byName);

TEST(LineStore, ReadsEveryLineBackAcrossChunks)
{
    const std::vector<std::string> lines = manyLines(40'000);
    LineStore store;
    std::string saved;
    for (const std::string &line : lines) {
        store.append(line);
        saved += line + "\r\n";
    }
    for (std::size_t i = 0; i < lines.size(); ++i)
        ASSERT_EQ(store.line(i), lines[i]) << "line " << i;
    EXPECT_EQ(savedText(store), saved);
}

TEST(LineStore, AppendingNeverMovesStoredBytes)
{
    LineStore store;
    store.append("primeira linha");
    // A view into the store, kept while some 4 MB more are appended.
    const std::string_view first = store.line(0);
    for (const std::string &line : manyLines(40'000))
        store.append(line);
    // The address is compared as well as the text: a copy moved elsewhere would read the same but
    // leave earlier views dangling.
    EXPECT_EQ(store.line(0).data(), first.data());
    EXPECT_EQ(store.line(0), "primeira linha");
}

TEST(LineStore, CountsCharactersAsLinesJoinedByOneSeparator)
{
    const std::vector<std::string> lines = manyLines(20'000);
    LineStore store;
    std::size_t offset = 0;
    for (const std::string &line : lines)
        store.append(line);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(store.characterOffset(i), offset) << "line " << i;
        ASSERT_EQ(store.lineAtCharacter(offset), i);
        ASSERT_EQ(store.lineAtCharacter(offset + lines[i].size()), i) << "its separator";
        offset += lines[i].size() + 1;
    }
    // No separator follows the last line, hence one less: "ab" and "c" make 4 characters, not 5.
    // Here a line break counts as one character, though it is saved as two bytes.
    EXPECT_EQ(store.characterCount(), offset - 1);
}

TEST(LineStore, ClearFreesEverythingAndStartsAfresh)
{
    LineStore store;
    for (const std::string &line : manyLines(20'000))
        store.append(line);
    ASSERT_GT(store.allocatedBytes(), store.savedSize());
    store.clear();
    EXPECT_TRUE(store.empty());
    EXPECT_EQ(store.allocatedBytes(), 0u);
    EXPECT_EQ(savedText(store), "");
    EXPECT_EQ(store.characterCount(), 0u);
    // A cleared store takes lines again, and nothing of the old text comes back with them.
    store.append("nova");
    EXPECT_EQ(savedText(store), "nova\r\n");
}

TEST(LineStore, SpendsLittleMemoryBeyondTheText)
{
    const std::vector<std::string> lines = manyLines(1'000);
    LineStore store;
    for (std::size_t i = 0; i < 300'000; ++i)
        store.append(lines[i % lines.size()]);
    // The lines average a little under 100 bytes, so the limit leaves not quite 30 bytes a line
    // for all bookkeeping and unfilled space.
    EXPECT_LT(static_cast<double>(store.allocatedBytes()),
              1.3 * static_cast<double>(store.savedSize()));
}

// Must equal the size of the store's own chunks, because the tests below count disk space in it.
constexpr std::size_t kChunkBytes = std::size_t{2} << 20;

// A store whose file goes in a cache folder of its own, not made yet.
class LineStoreInFile : public testing::Test
{
protected:
    std::filesystem::path temporary() const { return temporary_.path().toStdString(); }
    // Two levels below the temporary folder, neither of them there yet, so the store has to make
    // the parent as well.
    std::filesystem::path folder() const { return temporary() / "cache" / "e1logger"; }

    // Appends the lines, then checks that each reads back and that the store
    // saves them all.
    static void appendAndCheck(LineStore &store, const std::vector<std::string> &lines)
    {
        std::string saved;
        for (const std::string &line : lines) {
            store.append(line);
            saved += line + "\r\n";
        }
        ASSERT_EQ(store.size(), lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i)
            ASSERT_EQ(store.line(i), lines[i]) << "line " << i;
        EXPECT_EQ(savedText(store), saved);
    }

private:
    // Deleted with the fixture, which is after the test's own store has gone.
    QTemporaryDir temporary_;
};

TEST_F(LineStoreInFile, KeepsEveryLineInAFileNoFolderListsAndSavesIt)
{
    LineStore store(folder());
    appendAndCheck(store, manyLines(40'000));
    EXPECT_FALSE(store.fileRefused());
    // With the file in use no chunk is held in memory.
    EXPECT_EQ(store.memoryBytes(), 0u);
    EXPECT_GE(store.diskBytes(), store.savedSize()) << "the file's space is reserved";
    EXPECT_TRUE(std::filesystem::is_directory(folder())) << "the cache folder is made";
    EXPECT_TRUE(std::filesystem::is_empty(folder())) << "the file has no name";
}

TEST_F(LineStoreInFile, ClearGivesBackTheDiskSpace)
{
    LineStore store(folder());
    for (const std::string &line : manyLines(40'000))
        store.append(line);
    // The text is longer than one chunk, so at least two must have been reserved before clearing
    // can be seen to give them back.
    ASSERT_GE(store.diskBytes(), 2 * kChunkBytes);
    store.clear();
    EXPECT_EQ(store.diskBytes(), 0u);
    EXPECT_EQ(store.allocatedBytes(), 0u);
    EXPECT_EQ(savedText(store), "");

    store.append("nova");
    EXPECT_EQ(savedText(store), "nova\r\n");
    EXPECT_EQ(store.memoryBytes(), 0u) << "the new lines go to the file again";
    // A whole chunk is reserved at once, even for the six bytes of "nova" and its line end.
    EXPECT_GE(store.diskBytes(), kChunkBytes);
}

struct UnusableFolder
{
    const char *name;
    // The folder, made unusable inside the temporary folder.
    std::filesystem::path (*make)(const std::filesystem::path &temporary);
};

// Listed, and named in ctest, by its name.
void PrintTo(const UnusableFolder &c, std::ostream *out)
{
    *out << c.name;
}

// Takes only the parameter interface, because LineStoreInFile is already a testing::Test and
// TestWithParam would bring in a second one.
class LineStoreInUnusableFolder : public LineStoreInFile,
                                  public testing::WithParamInterface<UnusableFolder>
{
};

TEST_P(LineStoreInUnusableFolder, KeepsTheLinesInMemoryAndSaysSo)
{
    LineStore store(GetParam().make(temporary()));
    appendAndCheck(store, manyLines(40'000));
    // An unusable folder is not an error to the caller: the lines are all kept, and this flag is
    // how it learns that they are in memory.
    EXPECT_TRUE(store.fileRefused());
    EXPECT_EQ(store.memoryBytes(), store.allocatedBytes());
    EXPECT_EQ(store.diskBytes(), 0u);
    store.clear();
    EXPECT_FALSE(store.fileRefused()) << "the lines that were in memory are gone";
}

INSTANTIATE_TEST_SUITE_P(
    Folders, LineStoreInUnusableFolder,
    testing::Values(UnusableFolder{"NoCacheFolder",
                                   [](const std::filesystem::path &) {
                                       // An empty path, as platform::cacheFolder gives when
                                       // neither variable names a folder.
                                       return std::filesystem::path();
                                   }},
                    // Refused even to the superuser, unlike a folder's
                    // permission bits.
                    UnusableFolder{"UnderAFile",
                                   [](const std::filesystem::path &temporary) {
                                       // The stream is a temporary, closed at the end of the
                                       // statement, so the file exists before the path below it is
                                       // used. No folder can be made under a regular file.
                                       std::ofstream(temporary / "arquivo") << "x";
                                       return temporary / "arquivo" / "e1logger";
                                   }}),
    [](const testing::TestParamInfo<UnusableFolder> &info) { return info.param.name; });

// The file may grow to one chunk and a half: the system refuses the second
// chunk's space, as a disk that fills up would.
class LineStoreOnAFillingDisk : public LineStoreInFile
{
protected:
    // In SetUp rather than a constructor, where the ASSERT macros cannot be used.
    void SetUp() override
    {
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit_), 0);
        rlimit small = limit_;
        // Only the soft limit is lowered, to 3 MiB. The hard one stays as it was, so that an
        // ordinary user can raise the soft limit again.
        small.rlim_cur = kChunkBytes + kChunkBytes / 2;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        // The system also signals a file that would grow past the limit.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    void TearDown() override
    {
        // Limit and signal handler belong to the whole process and would reach later tests. The
        // limit goes back first, so the signal is still ignored while the small one holds.
        setrlimit(RLIMIT_FSIZE, &limit_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit limit_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_F(LineStoreOnAFillingDisk, KeepsTheChunksTheDiskRefusesInMemory)
{
    LineStore store(folder());
    appendAndCheck(store, manyLines(60'000));
    // Some 6 MB of text need a third chunk, which shows that the lines go on being kept after the
    // first refusal.
    ASSERT_GE(store.allocatedBytes(), 3 * kChunkBytes);
    EXPECT_TRUE(store.fileRefused());
    // The first chunk ends at 2 MiB, within the limit of 3 MiB, while the second would end at 4
    // MiB. Everything but that first chunk is therefore in memory.
    EXPECT_EQ(store.memoryBytes(), store.allocatedBytes() - kChunkBytes)
        << "the first chunk stays in the file";
}

} // namespace
