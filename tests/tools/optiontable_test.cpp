// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"

#include "optiontable/optiontable.h"

#include <gtest/gtest.h>

namespace {

using optiontable::Option;
using optiontable::Refused;

// What a small program's options set.
struct Parsing
{
    // Stays empty until --folder is read, and finish() takes an empty folder to mean that the
    // option was not given.
    std::string folder;
    bool loud = false;
    // 0 until an option sets it, 1 or 2 from --level, and -1 as the mark that --other-level was
    // given.
    int level = 0;
    std::vector<std::string> files;
    bool helped = false;
    // Set by finish() alone, so it tells whether the reading got as far as the check after it.
    bool finished = false;
};

// Each entry holds a name, the name of its value or "" for none, the help text and what the option
// does. The optional last text completes the "needs" message: "--folder needs a folder", where
// --other-level, without one, "needs a value". The empty help text of --level makes it share a
// help line with the option after it.
const std::vector<Option<Parsing>> kTable = {
    {"--loud", "", "say more", [](Parsing &parsing, const std::string &) { parsing.loud = true; }},
    {"--folder", "DIR", "where to write\nwhat is written",
     [](Parsing &parsing, const std::string &folder) { parsing.folder = folder; }, "a folder"},
    {"--level", "N", "",
     [](Parsing &parsing, const std::string &value) {
         // Checked before the conversion, so std::stoi sees only "1" or "2" and cannot throw. The
         // text of Refused comes back from the read as its error.
         if (value != "1" && value != "2")
             throw Refused("--level is 1 or 2, not " + value);
         parsing.level = std::stoi(value);
     }},
    {"--other-level", "N", "the levels",
     [](Parsing &parsing, const std::string &) { parsing.level = -1; }},
    optiontable::ending<Parsing>(
        "--help", "show this text",
        [](Parsing &parsing, const std::string &) { parsing.helped = true; }),
};

// The check after the reading: --other-level wants a folder.
std::string finish(Parsing &parsing)
{
    // Set before the check, so it is true even when the check refuses the line.
    parsing.finished = true;
    return parsing.level == -1 && parsing.folder.empty() ? "--other-level goes with --folder" : "";
}

// The last function passed to read() takes the operands; without it an operand is an error, as the
// cases with takesOperands false show.
std::string readFiles(const std::vector<std::string> &arguments, Parsing &parsing)
{
    return optiontable::read(
        kTable, arguments, parsing, finish,
        [](Parsing &parsing, const std::string &file) { parsing.files.push_back(file); });
}

TEST(OptionTable, ReadsOptionsValuesAndOperandsInTheirOrder)
{
    Parsing parsing;
    // --folder takes the first --loud as its value, so only the second one can set loud. A lone
    // "-" counts as an operand, not as an option.
    EXPECT_EQ(readFiles({"a", "--folder", "--loud", "--level", "2", "-", "--loud", "b"}, parsing),
              "");
    EXPECT_TRUE(parsing.finished);
    // A value is the next word, whatever it looks like.
    EXPECT_EQ(parsing.folder, "--loud");
    EXPECT_EQ(parsing.level, 2);
    EXPECT_TRUE(parsing.loud);
    EXPECT_EQ(parsing.files, (std::vector<std::string>{"a", "-", "b"}));
}

TEST(OptionTable, AnEndingOptionLeavesTheRestUnread)
{
    // kTable has no "-h" of its own: the entry made by ending() answers to both spellings.
    for (const std::string help : {"--help", "-h"}) {
        Parsing parsing;
        // Each word after the help option would be refused if it were read: 9 is no level,
        // --colour is unknown and --folder lacks its value. The empty error shows that none of
        // them was.
        EXPECT_EQ(readFiles({"--loud", help, "--level", "9", "--colour", "--folder"}, parsing), "")
            << help;
        EXPECT_FALSE(parsing.finished) << help;
        EXPECT_TRUE(parsing.helped) << help;
        EXPECT_TRUE(parsing.loud) << help;
        // --loud came before the ending option and took effect; --level came after it and left the
        // default.
        EXPECT_EQ(parsing.level, 0) << help;
    }
}

struct BadLine
{
    std::vector<std::string> arguments;
    // Chooses between readFiles() and a read() given no function for operands.
    bool takesOperands;
    std::string error;
};

class OptionTableRefuses : public ::testing::TestWithParam<BadLine>
{
};

TEST_P(OptionTableRefuses, TheFirstProblem)
{
    Parsing parsing;
    EXPECT_EQ(GetParam().takesOperands
                  ? readFiles(GetParam().arguments, parsing)
                  : optiontable::read(kTable, GetParam().arguments, parsing, finish),
              GetParam().error);
}

// Lines with two faults show that the first one is told: --colour before the bad level, and the
// bad level before --colour. The line with --other-level 3 reads without a fault and is refused
// only by finish().
INSTANTIATE_TEST_SUITE_P(
    Lines, OptionTableRefuses,
    ::testing::Values(BadLine{{"--colour", "--level", "7"}, true, "unknown option --colour"},
                      BadLine{{"-x"}, true, "unknown option -x"},
                      BadLine{{"--loud", "a"}, false, "unexpected argument a"},
                      BadLine{{"-"}, false, "unexpected argument -"},
                      BadLine{{"--loud", "--folder"}, true, "--folder needs a folder"},
                      BadLine{{"--other-level"}, true, "--other-level needs a value"},
                      BadLine{{"--level", "7", "--colour"}, true, "--level is 1 or 2, not 7"},
                      BadLine{{"--other-level", "3"}, true, "--other-level goes with --folder"}),
    [](const auto &info) {
        // Test names must differ within a suite, and the index keeps them apart whatever words the
        // messages give.
        return wordsName(info.param.error) + "_" + std::to_string(info.index);
    });

// A program's options, and what its parsing keeps beside them.
struct Counted
{
    int count = 0;
};

struct Counting
{
    // parse() hands back this member, not the whole Counting, beside the error.
    Counted options;
};

const std::vector<Option<Counting>> kCounting = {
    {"--more", "", "count one more",
     [](Counting &counting, const std::string &) { ++counting.options.count; }},
};

std::string atMostTwo(Counting &counting)
{
    return counting.options.count > 2 ? "--more goes twice at most" : "";
}

TEST(OptionTable, ParsingGivesTheOptionsOrTheProblemAndTheDefaults)
{
    const auto twice = optiontable::parse(kCounting, {"--more", "--more"}, atMostTwo);
    EXPECT_EQ(twice.error, "");
    EXPECT_EQ(twice.options.count, 2);
    const auto unknown = optiontable::parse(kCounting, {"--more", "--less"}, atMostTwo);
    EXPECT_EQ(unknown.error, "unknown option --less");
    // --more had already counted one when --less was refused, yet the result holds the default and
    // not the 1.
    EXPECT_EQ(unknown.options.count, 0);
    const auto thrice = optiontable::parse(kCounting, {"--more", "--more", "--more"}, atMostTwo);
    EXPECT_EQ(thrice.error, "--more goes twice at most");
    // A refusal by the check after the reading drops the count of 3 in the same way.
    EXPECT_EQ(thrice.options.count, 0);
}

TEST(OptionTable, HelpTextListsEachOptionAtItsColumn)
{
    // "  --folder DIR" is 14 characters long, so two spaces bring its text to column 16. The
    // shared line of the two levels runs past the column, so its text goes below.
    EXPECT_EQ(optiontable::helpText(kTable, 16), "  --loud        say more\n"
                                                 "  --folder DIR  where to write\n"
                                                 "                what is written\n"
                                                 "  --level N, --other-level N\n"
                                                 "                the levels\n"
                                                 "  --help        show this text\n");
}

// A name that fills its column up to the last space still has its text
// beside it; one more character puts the text below it.
TEST(OptionTable, HelpTextPutsTheTextBelowANameThatLeavesNoSpace)
{
    // At 15 one space is left after the 14 characters, which is just enough; at 14 none is.
    EXPECT_EQ(optiontable::helpText(kTable, 15), "  --loud       say more\n"
                                                 "  --folder DIR where to write\n"
                                                 "               what is written\n"
                                                 "  --level N, --other-level N\n"
                                                 "               the levels\n"
                                                 "  --help       show this text\n");
    EXPECT_EQ(optiontable::helpText(kTable, 14), "  --loud      say more\n"
                                                 "  --folder DIR\n"
                                                 "              where to write\n"
                                                 "              what is written\n"
                                                 "  --level N, --other-level N\n"
                                                 "              the levels\n"
                                                 "  --help      show this text\n");
}

struct Wrapping
{
    std::string text;
    // The most characters a line may have, unless a piece that cannot be broken is longer.
    std::size_t width;
    std::string lines;
};

class OptionTableWraps : public ::testing::TestWithParam<Wrapping>
{
};

TEST_P(OptionTableWraps, AtSpacesOutsideParentheses)
{
    EXPECT_EQ(optiontable::wrapped(GetParam().text, GetParam().width), GetParam().lines);
}

// "one two three" is 13 characters, so it fits 13 and breaks at 12. "br (Brazil, the default),"
// stays whole at 25 characters against a width of 12: neither the spaces inside the parentheses
// nor the one before them is a place to break.
INSTANTIATE_TEST_SUITE_P(
    Texts, OptionTableWraps,
    ::testing::Values(Wrapping{"one two three", 13, "one two three"},
                      Wrapping{"one two three", 12, "one two\nthree"},
                      Wrapping{"one two three", 3, "one\ntwo\nthree"},
                      Wrapping{"br (Brazil, the default), itu", 12,
                               "br (Brazil, the default),\nitu"},
                      Wrapping{"a ph (the Philippines), cz", 10, "a\nph (the Philippines),\ncz"},
                      Wrapping{"longerthanwidth x", 4, "longerthanwidth\nx"}, Wrapping{"", 10, ""}),
    [](const auto &info) {
        // The width is part of the name because one text is wrapped at several widths.
        return wordsName(info.param.text) + "_" + std::to_string(info.param.width);
    });

} // namespace
