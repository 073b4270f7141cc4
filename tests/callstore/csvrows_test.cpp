// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"

#include "callstore/csvrows.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace calls
