// SPDX-License-Identifier: Apache-2.0
#include "encoding/cp1252.h"

#include <gtest/gtest.h>

// Checks the conversions between Windows-1252 bytes and Unicode text: both ways for what the code
// page holds, and with a question mark for what it lacks. Each character takes one byte, which is
// why sizes and positions can be compared directly.
TEST(Cp1252, ConvertsTheCodePageBothWays)
{
    const std::u16string text = u"Gravação Nº €‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ ÿ";
    const std::string bytes = cp1252::fromUtf16(text);
    EXPECT_EQ(bytes.size(), text.size());
    EXPECT_EQ(bytes.substr(0, 8), "Grava\xe7\xe3o");
    EXPECT_EQ(bytes.substr(9, 2), "N\xba");
    // The euro sign follows \"Gravação Nº \", which is twelve characters.
    EXPECT_EQ(static_cast<unsigned char>(bytes[12]), 0x80);
    EXPECT_EQ(cp1252::toUtf16(bytes), text);
    EXPECT_EQ(cp1252::fromUtf8(cp1252::toUtf8(bytes)), bytes);
}

TEST(Cp1252, CharactersTheCodePageLacksBecomeQuestionMarks)
{
    EXPECT_EQ(cp1252::fromUtf16(u"a\u0416b\u4E2D"), "a?b?");
    EXPECT_EQ(cp1252::fromUtf16(u"x\U0001F600y"), "x?y") << "a surrogate pair is one character";
    EXPECT_EQ(cp1252::fromUtf16(u"\xD800z"), "?z") << "a lone surrogate";
    // D0 96 is one character and F0 9F 98 80 another, so six bytes give two question marks.
    EXPECT_EQ(cp1252::fromUtf8("\xD0\x96\xF0\x9F\x98\x80"), "??");
    EXPECT_EQ(cp1252::fromUtf8("\xC3"), "?") << "a truncated sequence";
}

TEST(Cp1252, UndefinedBytesRoundTripAsControls)
{
    // The code page leaves these five bytes unassigned; 0x81 becomes U+0081 and comes back as
    // 0x81.
    for (const unsigned char byte : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        const std::string bytes(1, static_cast<char>(byte));
        EXPECT_EQ(cp1252::toUtf16(bytes), std::u16string(1, char16_t(byte)));
        EXPECT_EQ(cp1252::fromUtf16(cp1252::toUtf16(bytes)), bytes);
    }
}
