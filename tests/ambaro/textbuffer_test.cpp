// SPDX-License-Identifier: Apache-2.0
#include "ambaro/textbuffer.h"
#include "casenames.h"

#include <gtest/gtest.h>

#include <string>

namespace ambaro {
namespace {

// Checks writeText byte for byte: each case gives a text, a buffer size and the whole buffer
// expected afterwards, so bytes the call must leave alone count as much as those it writes.
struct TextCase
{
    std::string text;
    std::size_t size;
    std::string expected; // the buffer afterwards; it starts as all '#'
};

void PrintTo(const TextCase &c, std::ostream *os)
{
    *os << '"' << printable(c.text) << "\" into " << c.size << " bytes";
}

class WriteText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(WriteText, WritesTextThenOneZeroByteOnlyWhenItFits)
{
    const TextCase &c = GetParam();
    std::string buffer(c.size, '#');
    writeText(buffer.data(), buffer.size(), c.text);
    EXPECT_EQ(buffer, c.expected);
}

// An expected buffer with a zero byte in it needs the explicit length, since a bare literal would
// end at that byte. "abc" into 4 leaves just enough room for the zero; "abcd" fills the buffer
// without one, and "abcdef" is cut to the same four bytes.
INSTANTIATE_TEST_SUITE_P(Lengths, WriteText,
                         ::testing::Values(TextCase{"", 4, std::string("\0###", 4)},
                                           TextCase{"ab", 4, std::string("ab\0#", 4)},
                                           TextCase{"abc", 4, std::string("abc\0", 4)},
                                           TextCase{"abcd", 4, "abcd"},
                                           TextCase{"abcdef", 4, "abcd"},
                                           TextCase{"\xE7\xE3o", 4, std::string("\xE7\xE3o\0", 4)}),
                         [](const auto &info) {
                             return wordsName(info.param.text) + "_Into" +
                                    std::to_string(info.param.size) + "Bytes";
                         });

} // namespace
} // namespace ambaro
