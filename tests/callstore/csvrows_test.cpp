// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "everycolumn.h"

#include "callstore/csvrows.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace calls {
namespace {

struct FieldCase
{
    std::string text;
    std::string field;
};

class CsvField : public ::testing::TestWithParam<FieldCase>
{
};

TEST_P(CsvField, QuotesOnlyWhatWouldBreakTheLine)
{
    EXPECT_EQ(csvField(GetParam().text), GetParam().field);
}

INSTANTIATE_TEST_SUITE_P(Table, CsvField,
                         ::testing::Values(FieldCase{"", ""}, FieldCase{"Matriz", "Matriz"},
                                           FieldCase{"a,b", "\"a,b\""},
                                           FieldCase{"say \"hi\"", "\"say \"\"hi\"\"\""},
                                           FieldCase{"two\nlines", "\"two\nlines\""},
                                           FieldCase{"cr\r", "\"cr\r\""}),
                         [](const auto &info) { return wordsName(info.param.text); });

struct FormulaCase
{
    const char *name;
    std::string text;
    std::string field;
};

class CsvFormulas : public ::testing::TestWithParam<FormulaCase>
{
};

// A text a site or a caller chose that a spreadsheet would run is kept as
// text: a single quote before it, the field in quotes.
TEST_P(CsvFormulas, AreKeptAsText)
{
    EXPECT_EQ(csvField(GetParam().text), GetParam().field);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CsvFormulas,
    ::testing::Values(FormulaCase{"Equals", "=HYPERLINK(\"http://x\",\"y\")",
                                  "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
                      FormulaCase{"Plus", "+cmd|' /C calc'!A0", "\"'+cmd|' /C calc'!A0\""},
                      FormulaCase{"Minus", "-2+3", "\"'-2+3\""},
                      FormulaCase{"At", "@SUM(A1)", "\"'@SUM(A1)\""},
                      FormulaCase{"Tab", "\t=1", "\"'\t=1\""},
                      FormulaCase{"CarriageReturn", "\r=1", "\"'\r=1\""},
                      FormulaCase{"InsideIsText", "a=1", "a=1"}),
    [](const auto &info) { return std::string(info.param.name); });

// Every CSV a call is written in (e1calls', the browser's, the archive's)
// keeps a site's formula as text.
TEST(CallsCsv, AFormulaInASitesNameIsKeptAsText)
{
    StoredCall call = test::callOfEveryColumn();
    call.site = "=HYPERLINK(\"http://x\")";
    EXPECT_NE(callCsvLine(call).find(",\"'=HYPERLINK(\"\"http://x\"\")\","), std::string::npos)
        << callCsvLine(call);
}

// Scripts read the listing by position: its columns stay in their order,
// and a new one comes last.
TEST(CallsCsv, HasTheTablesCsvColumnsInOrderWithTheVariantLast)
{
    EXPECT_EQ(kCallsCsvHeader, "id,site,start,answer,end,board,port,channel,direction,category,"
                               "ani,dnis,result,answered,duration,recording,metering_pulses,"
                               "variant");
    std::string headers;
    for (const Column &column : kColumns)
        if (column.csvHeader)
            headers += (headers.empty() ? "" : ",") + std::string(column.csvHeader);
    EXPECT_EQ(kCallsCsvHeader, headers);
}

TEST(CallsCsv, ALineHasAFieldForEachColumn)
{
    StoredCall call = test::callOfEveryColumn();
    call.site = "Filial, Norte";
    EXPECT_EQ(callCsvLine(call), std::to_string(call.id) +
                                     ",\"Filial, Norte\",2026-12-14T09:31:05.120Z,"
                                     "2026-12-14T09:31:10.120Z,2026-12-14T09:31:23.465Z,2,3,7,"
                                     "outgoing,2,restricted,8132221111,1,yes,12.345,"
                                     "20261214T093105-ch07-outgoing.wav,4,mx");
    call.call.callingNumberRestricted = false;
    call.call.answer.reset();
    call.call.category.reset();
    call.call.recording.clear();
    EXPECT_EQ(callCsvLine(call), std::to_string(call.id) +
                                     ",\"Filial, Norte\",2026-12-14T09:31:05.120Z,,"
                                     "2026-12-14T09:31:23.465Z,2,3,7,outgoing,,8133334444,"
                                     "8132221111,1,no,0.000,,4,mx");
}

// A listing of some of the columns, in an order of its own, as e1decode's.
TEST(CallsCsv, AListingTakesTheColumnsItNames)
{
    const CsvColumns some{"duration", "start", "metering_pulses"};
    EXPECT_EQ(some.header(), "duration,start,metering_pulses");
    EXPECT_EQ(some.line(test::callOfEveryColumn()), "12.345,2026-12-14T09:31:05.120Z,4");
    EXPECT_THROW(CsvColumns{"recording_sha256"}, std::logic_error);
}

} // namespace
} // namespace calls

namespace {

// Scripts read the figures by these names, in the CSV and in /api/stats.
TEST(FiguresCsv, NamesEveryFigureOnce)
{
    EXPECT_EQ(calls::figuresCsvHeader(),
              "period,site,trunk,channels,seizures,answered,asr,ner,acd,minutes,erlangs,peak,"
              "busy_hour,busy_hour_erlangs,blocking,channels_1pct,channels_01pct,busy,"
              "unallocated,congestion,no_answer,abandoned,collect_refused,other_b");
}

// A site's name is quoted as a CSV field; a figure without a value is empty.
TEST(FiguresCsv, QuotesTheSiteAndLeavesMissingFiguresEmpty)
{
    traffic::FigureRow row;
    row.site = "Recife, Boa Vista";
    row.trunk = 2;
    row.figures.period = {calls::seconds(1'772'445'600), calls::seconds(1'772'449'200)};
    EXPECT_EQ(calls::figuresCsvLine(row), "2026-03-02T10:00:00.000Z,\"Recife, Boa Vista\",2,30,0,"
                                          "0,,,,0.00,0.000,,,,,,,0,0,0,0,0,0,0");
}

} // namespace
