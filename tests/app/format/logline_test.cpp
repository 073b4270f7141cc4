// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "format/logline.h"

#include <gtest/gtest.h>

#include <ostream>

#include <limits>

// Checks the log's text helpers: building a line from time, port and message, reading an integer
// strictly, and deciding whether a channel filter shows a port. The integer reader runs over a
// table in which each text has either a value or a refusal; the other helpers are checked
// directly. The 32-bit limits defined midway serve both the integer table and the filter rows.
TEST(LogLine, PrefixesTimeAndPositivePorts)
{
    EXPECT_EQ(logLine("14:23:05", 0, PortLabel::Porta, "Log salvo com sucesso"),
              "<14:23:05>Log salvo com sucesso");
    // A negative port is left out just as port 0 is, so neither the parentheses nor the space
    // after them appear.
    EXPECT_EQ(logLine("14:23:05", -1, PortLabel::Porta, "x"), "<14:23:05>x");
    EXPECT_EQ(logLine("14:23:05", 35, PortLabel::Porta, "x"), "<14:23:05>(Porta 35) x");
    EXPECT_EQ(logLine("14:23:05", 35, PortLabel::NPort, "x"), "<14:23:05>(nPort 35) x");
    EXPECT_EQ(logLine("2:23:05 PM", 7, PortLabel::Porta, ""), "<2:23:05 PM>(Porta 7) ");
}

struct Conversion
{
    const char *text;
    // Holds nullopt when the text must be refused, which keeps a refusal apart from a real 0.
    std::optional<std::int32_t> value;
};

std::string caseName(const Conversion &c)
{
    return "Text" + spelledName(c.text);
}

// Listed, and named in ctest, by its name rather than its bytes.
void PrintTo(const Conversion &c, std::ostream *out)
{
    *out << caseName(c);
}

class StrictInteger : public ::testing::TestWithParam<Conversion>
{
};

TEST_P(StrictInteger, ConvertsOrRefuses)
{
    // The quotes make leading and trailing spaces visible in a failure message.
    EXPECT_EQ(strictInteger(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
constexpr auto kMax = std::numeric_limits<std::int32_t>::max();

// Decimal texts must fit the signed range, so 2147483648 is refused, while hexadecimal ones may
// fill all 32 bits and are read as two's complement: $80000000 gives kMin and $FFFFFFFF gives -1.
// It is the value that counts, not the number of digits: $000000001 is 1, but $100000000 needs a
// 33rd bit and is refused. A sign goes before the prefix, as in -$10 for -16, never after it.
// Leading spaces are accepted; a leading tab or a trailing space is not.
INSTANTIATE_TEST_SUITE_P(
    Table, StrictInteger,
    ::testing::Values(Conversion{"5", 5}, Conversion{"0", 0}, Conversion{"-30", -30},
                      Conversion{"+7", 7}, Conversion{" 7", 7}, Conversion{"   -12", -12},
                      Conversion{"007", 7}, Conversion{"2147483647", kMax},
                      Conversion{"-2147483648", kMin}, Conversion{"2147483648", std::nullopt},
                      Conversion{"-2147483649", std::nullopt},
                      Conversion{"99999999999999999999", std::nullopt}, Conversion{"$1F", 31},
                      Conversion{"x1f", 31}, Conversion{"X1F", 31}, Conversion{"0x1f", 31},
                      Conversion{"0X1F", 31}, Conversion{"-$10", -16}, Conversion{"+0x10", 16},
                      Conversion{"$FFFFFFFF", -1}, Conversion{"$80000000", kMin},
                      Conversion{"$7FFFFFFF", kMax}, Conversion{"$000000001", 1},
                      Conversion{"$100000000", std::nullopt}, Conversion{"7 ", std::nullopt},
                      Conversion{"abc", std::nullopt}, Conversion{"", std::nullopt},
                      Conversion{" ", std::nullopt}, Conversion{"-", std::nullopt},
                      Conversion{"$", std::nullopt}, Conversion{"0x", std::nullopt},
                      Conversion{"\t7", std::nullopt}, Conversion{"1.5", std::nullopt},
                      Conversion{"--1", std::nullopt}, Conversion{"- 1", std::nullopt},
                      Conversion{"$G", std::nullopt}, Conversion{"12a", std::nullopt},
                      Conversion{"0x-1", std::nullopt}),
    byCaseName);

// Tabs and line breaks count as blank here, although strictInteger refuses a leading tab.
TEST(ChannelFilter, BlankMeansNoFilter)
{
    EXPECT_TRUE(isBlankFilter(""));
    EXPECT_TRUE(isBlankFilter("   "));
    EXPECT_TRUE(isBlankFilter(" \t\r\n"));
    EXPECT_FALSE(isBlankFilter(" 7 "));
}

TEST(ChannelFilter, ShowsTheChannelAndThePortThirtyAbove)
{
    struct Case
    {
        std::int32_t filter, port;
        bool shown;
    };
    // Filter 5 shows ports 5 and 35 but not 65, so the offset of 30 applies once. Filter 0 is a
    // channel like the others, not a missing filter. For kMax the upper port would be 2147483677,
    // outside std::int32_t, and the row expects a plain false there.
    for (const Case c : {Case{5, 5, true}, Case{5, 35, true}, Case{5, 65, false}, Case{5, 0, false},
                         Case{0, 0, true}, Case{0, 30, true}, Case{-30, 0, true},
                         Case{-30, 30, false}, Case{kMax, kMin, false}, Case{kMin, kMin, true}})
        EXPECT_EQ(filterShows(c.filter, c.port), c.shown) << c.filter << " " << c.port;
}
