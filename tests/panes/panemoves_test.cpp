// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"

#include "panes/panemoves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <vector>

void PrintTo(const PanePosition &position, std::ostream *out)
{
    *out << '{' << position.line << ", " << position.column << '}';
}

namespace {

// Lines wrapped every four characters, as a monospaced pane four characters
// wide would wrap them; a row move keeps the column within the row.
class FourColumnRows final : public PaneRows
{
public:
    explicit FourColumnRows(std::vector<std::size_t> lengths) : lengths_(std::move(lengths)) {}

    std::size_t lineCount() const override { return lengths_.size(); }
    std::size_t lineLength(std::size_t line) const override { return lengths_.at(line); }
    PaneRow rowAt(PanePosition position) const override
    {
        const std::size_t row = std::min(position.column / kWidth, rows(position.line) - 1);
        const std::size_t start = row * kWidth;
        return {start, std::min(start + kWidth, lengths_.at(position.line)),
                row + 1 == rows(position.line)};
    }
    PanePosition rowsAway(PanePosition from, long long count) const override
    {
        // Only the count asked for matters here: the line moves by it.
        const long long line = std::clamp<long long>(static_cast<long long>(from.line) + count, 0,
                                                     static_cast<long long>(lengths_.size()) - 1);
        const auto to = static_cast<std::size_t>(line);
        return {to, std::min(from.column, lengths_.at(to))};
    }
    long long pageRows() const override { return 2; }

private:
    static constexpr std::size_t kWidth = 4;
    std::size_t rows(std::size_t line) const
    {
        // Rounds up, so 10 characters take (10 + 3) / 4 = 3 rows. An empty line still takes one,
        // which also keeps the "- 1" in rowAt from going below zero.
        return std::max<std::size_t>(1, (lengths_.at(line) + kWidth - 1) / kWidth);
    }

    std::vector<std::size_t> lengths_;
};

// Line 0 "abcdefghij" wraps into three rows, line 1 is empty, line 2 "xyz",
// lines 3 and 4 have one character.
const FourColumnRows kText({10, 0, 3, 1, 1});

struct MoveCase
{
    const char *name;
    PanePosition from;
    PaneMove move;
    PanePosition to;
};

// Listed, and named in ctest, by its name rather than its bytes.
void PrintTo(const MoveCase &c, std::ostream *out)
{
    *out << c.name;
}

class PaneMoves : public ::testing::TestWithParam<MoveCase>
{
};

TEST_P(PaneMoves, NewPosition)
{
    EXPECT_EQ(movedPosition(GetParam().from, GetParam().move, kText), GetParam().to);
}

// The end of a wrapped row is one column before its break: from {0, 5} it is 7, since column 8
// already belongs to the next row. The last row goes to the line's end, 10. Row and page cases
// move by whole lines, as rowsAway does here, so they check the count asked for and not the
// wrapping.
INSTANTIATE_TEST_SUITE_P(
    Table, PaneMoves,
    ::testing::Values(
        MoveCase{"PreviousCharacterInTheLine", {0, 5}, PaneMove::PreviousCharacter, {0, 4}},
        MoveCase{
            "PreviousCharacterToTheEndOfTheLineAbove", {2, 0}, PaneMove::PreviousCharacter, {1, 0}},
        MoveCase{"PreviousCharacterFromAnEmptyLine", {1, 0}, PaneMove::PreviousCharacter, {0, 10}},
        MoveCase{"PreviousCharacterStopsAtTheStart", {0, 0}, PaneMove::PreviousCharacter, {0, 0}},
        MoveCase{"NextCharacterInTheLine", {2, 1}, PaneMove::NextCharacter, {2, 2}},
        MoveCase{"NextCharacterToTheStartOfTheLineBelow", {0, 10}, PaneMove::NextCharacter, {1, 0}},
        MoveCase{"NextCharacterStopsAtTheEnd", {4, 1}, PaneMove::NextCharacter, {4, 1}},
        MoveCase{"PreviousRowAsksForOneRowUp", {2, 3}, PaneMove::PreviousRow, {1, 0}},
        MoveCase{"NextRowAsksForOneRowDown", {0, 2}, PaneMove::NextRow, {1, 0}},
        MoveCase{"PreviousPageAsksForAPageUp", {3, 1}, PaneMove::PreviousPage, {1, 0}},
        MoveCase{"NextPageAsksForAPageDown", {2, 2}, PaneMove::NextPage, {4, 1}},
        MoveCase{"StartOfAWrappedRow", {0, 6}, PaneMove::StartOfRow, {0, 4}},
        MoveCase{"StartOfTheFirstRow", {0, 3}, PaneMove::StartOfRow, {0, 0}},
        MoveCase{"EndOfAWrappedRowStopsBeforeItsBreak", {0, 5}, PaneMove::EndOfRow, {0, 7}},
        MoveCase{"EndOfTheFirstWrappedRow", {0, 0}, PaneMove::EndOfRow, {0, 3}},
        MoveCase{"EndOfTheLastRowIsTheLineEnd", {0, 8}, PaneMove::EndOfRow, {0, 10}},
        MoveCase{"EndOfAnUnwrappedLine", {2, 0}, PaneMove::EndOfRow, {2, 3}},
        MoveCase{"EndOfAnEmptyLine", {1, 0}, PaneMove::EndOfRow, {1, 0}},
        MoveCase{"StartOfText", {3, 1}, PaneMove::StartOfText, {0, 0}},
        MoveCase{"EndOfText", {0, 4}, PaneMove::EndOfText, {4, 1}}),
    byName);

} // namespace
