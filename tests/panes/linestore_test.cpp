#include "casenames.h"

#include "panes/linestore.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace {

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
    ASSERT_EQ(store.size(), GetParam().lines.size());
    for (std::size_t i = 0; i < store.size(); ++i)
        EXPECT_EQ(store.line(i), GetParam().lines[i]) << "line " << i;
    EXPECT_EQ(savedText(store), GetParam().saved);
    EXPECT_EQ(store.savedSize(), GetParam().saved.size());
}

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
    const std::string_view first = store.line(0);
    for (const std::string &line : manyLines(40'000))
        store.append(line);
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
    store.append("nova");
    EXPECT_EQ(savedText(store), "nova\r\n");
}

TEST(LineStore, SpendsLittleMemoryBeyondTheText)
{
    const std::vector<std::string> lines = manyLines(1'000);
    LineStore store;
    for (std::size_t i = 0; i < 300'000; ++i)
        store.append(lines[i % lines.size()]);
    EXPECT_LT(static_cast<double>(store.allocatedBytes()),
              1.3 * static_cast<double>(store.savedSize()));
}

} // namespace
