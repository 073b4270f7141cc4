// SPDX-License-Identifier: Apache-2.0
#include "encoding/utf8.h"

#include <gtest/gtest.h>

#include <vector>

// Checks decoding of UTF-8 one code point at a time, and the conversion to UTF-16 built for whole
// strings. Malformed input is reported through the valid flag, never by stopping.
TEST(Utf8, DecodesSequencesOfOneToFourBytes)
{
    std::vector<char32_t> points;
    std::vector<std::size_t> lengths;
    utf8::forEachCodePoint("a\xC3\xA7\xE2\x82\xAC\xF0\x9F\x98\x80", [&](const utf8::CodePoint &p) {
        EXPECT_TRUE(p.valid);
        points.push_back(p.value);
        lengths.push_back(p.length);
    });
    EXPECT_EQ(points, (std::vector<char32_t>{U'a', U'ç', U'€', U'\U0001F600'}));
    EXPECT_EQ(lengths, (std::vector<std::size_t>{1, 2, 3, 4}));
}

// The length of 1 lets a caller go on right after the bad byte. In C3 followed by z only C3 is
// dropped, and z can still be decoded.
TEST(Utf8, AMalformedByteIsSkippedAlone)
{
    const utf8::CodePoint stray = utf8::decode("\x80z");
    EXPECT_FALSE(stray.valid);
    EXPECT_EQ(stray.length, 1u);
    EXPECT_FALSE(utf8::decode("\xC3").valid) << "a truncated sequence";
    const utf8::CodePoint broken = utf8::decode("\xC3z");
    EXPECT_FALSE(broken.valid) << "a lead byte followed by no continuation";
    EXPECT_EQ(broken.length, 1u);
}

TEST(Utf8, ConvertsToUtf16WithSurrogatePairs)
{
    EXPECT_EQ(utf8::toUtf16("Jo\xC3\xA3o \xE2\x82\xAC"), u"João €");
    EXPECT_EQ(utf8::toUtf16("x\xF0\x9F\x98\x80y"), u"x\U0001F600y");
    EXPECT_EQ(utf8::toUtf16(""), u"");
    // The truncated sequence leaves one replacement character instead of vanishing.
    EXPECT_EQ(utf8::toUtf16("a\xC3"), u"a\uFFFD");
}
