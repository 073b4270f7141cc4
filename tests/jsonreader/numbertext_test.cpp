// SPDX-License-Identifier: Apache-2.0
#include "jsonreader/numbertext.h"

#include <gtest/gtest.h>

#include <limits>

namespace jsonreader {
namespace {

// Pairs a number with the text numberText must give for it, and runs one test for each pair.
struct Written
{
    double value;
    const char *text;
};

class NumberText : public ::testing::TestWithParam<Written>
{
};

TEST_P(NumberText, IsWrittenWithSixSignificantDigits)
{
    EXPECT_EQ(numberText(GetParam().value), GetParam().text);
}

// 6.0 / 7 is 0.857142857..., rounded at the sixth digit to 0.857143. 60000 stays plain, while 1e6
// has a seventh digit before the point and takes an exponent, as 1e-5 does at the small end.
INSTANTIATE_TEST_SUITE_P(
    Numbers, NumberText,
    ::testing::Values(Written{0, "0"}, Written{0.05, "0.05"}, Written{-15, "-15"},
                      Written{60000, "60000"}, Written{1e6, "1e+06"}, Written{1e-5, "1e-05"},
                      Written{6.0 / 7, "0.857143"}, Written{123456789, "1.23457e+08"},
                      Written{-std::numeric_limits<double>::max(), "-1.79769e+308"}),
    [](const auto &info) { return "Case" + std::to_string(info.index); });

} // namespace
} // namespace jsonreader
