// SPDX-License-Identifier: Apache-2.0
#include "e1/signalling/r2variants.h"

#include <gtest/gtest.h>

namespace e1 {
namespace {

// Holds each entry of kVariants to the meanings and line codes that a decoder relies on, then pins
// the exact line codes of China and Brazil and the list of names. The parameter is a pointer taken
// straight from kVariants, so a variant added to that table runs through every TEST_P here without
// further work.
class KnownVariantTest : public ::testing::TestWithParam<const R2Variant *>
{
};

TEST_P(KnownVariantTest, IsFoundByItsName)
{
    // Compares addresses, not contents: if two entries shared a name, the lookup could return only
    // one of them and the other would fail here.
    EXPECT_EQ(variantNamed(GetParam()->name), GetParam());
}

// What every call needs, whatever the variant: the backward register asks
// for digits, the category and the calling number, ends dialling and reports
// the called line; the forward one sends an ordinary call's category and
// ends the calling number.
TEST_P(KnownVariantTest, CarriesTheMeaningsOfAnOrdinaryCall)
{
    const R2Variant &variant = *GetParam();
    EXPECT_TRUE(variant.signalForAny(GroupA::NextDialledDigit, GroupA::NextDigit));
    EXPECT_TRUE(variant.signalForAny(GroupA::CategoryThenCallingDigit, GroupA::Category,
                                     GroupA::CategoryThenGroupC));
    EXPECT_TRUE(variant.signalFor(GroupA::AddressComplete));
    EXPECT_TRUE(variant.signalFor(GroupA::Congestion));
    EXPECT_TRUE(variant.signalFor(GroupB::FreeCharged));
    EXPECT_TRUE(variant.signalFor(GroupB::Busy));
    EXPECT_TRUE(variant.signalFor(GroupB::Congestion));
    EXPECT_TRUE(variant.signalFor(GroupII::Subscriber));
    EXPECT_TRUE(variant.endOfCallingNumber());
    EXPECT_TRUE(variant.callingNumberRestricted());
    // Signal 10 is a digit too: it carries 0, so the range runs from 1 to 10 and not from 0 to 9.
    for (int digit = 1; digit <= 10; ++digit)
        EXPECT_EQ(variant.meaningI(digit), GroupI::Digit) << digit;
}

TEST_P(KnownVariantTest, LineSignalsKeepTheFixedBits)
{
    const LineCodes &codes = GetParam()->lineCodes;
    for (const std::uint8_t abcd :
         {codes.idle, codes.seizure, codes.seizureAcknowledged, codes.answer, codes.clearBack,
          codes.forcedRelease, codes.blocked})
        EXPECT_TRUE(codes.valid(abcd)) << abcdText(abcd);
    // Seizure isn't compared with forced release, since the two may share a code: both are 0011 in
    // China and 0001 in Brazil.
    EXPECT_NE(codes.idle, codes.seizure);
    EXPECT_NE(codes.seizureAcknowledged, codes.answer);
}

INSTANTIATE_TEST_SUITE_P(Variants, KnownVariantTest, ::testing::ValuesIn(kVariants),
                         [](const auto &info) { return std::string(info.param->name); });

TEST(R2Variants, UnknownNamesFindNone)
{
    // The lookup is exact: case, a trailing space or a longer form must not match, and an empty
    // name must not fall back to the default.
    for (const std::string_view name : {"", "BR", "mex", "br ", "brazil"})
        EXPECT_EQ(variantNamed(name), nullptr) << name;
}

TEST(R2Variants, NamesListEveryVariantTheDefaultFirst)
{
    EXPECT_EQ(variantNames(), "br, itu, ar, mx, cn, co, ve, ec, ph, cz");
}

TEST(R2Variants, ChinaKeepsCAndDAtOneOne)
{
    const LineCodes &codes = kChina.lineCodes;
    EXPECT_EQ(abcdText(codes.idle), "1011");
    EXPECT_EQ(abcdText(codes.seizure), "0011");
    EXPECT_EQ(abcdText(codes.seizureAcknowledged), "1111");
    EXPECT_EQ(abcdText(codes.answer), "0111");
    EXPECT_EQ(abcdText(codes.forcedRelease), "0011");
    // Brazil's idle 1001 ends in 01 where China's codes end in 11, so China must reject it.
    EXPECT_FALSE(codes.valid(kBrazil.lineCodes.idle));
}

TEST(R2Variants, BrazilKeepsItsLineCodes)
{
    const LineCodes &codes = kBrazil.lineCodes;
    EXPECT_EQ(abcdText(codes.idle), "1001");
    EXPECT_EQ(abcdText(codes.seizure), "0001");
    EXPECT_EQ(abcdText(codes.seizureAcknowledged), "1101");
    EXPECT_EQ(abcdText(codes.answer), "0101");
    EXPECT_EQ(abcdText(codes.forcedRelease), "0001");
}

} // namespace
} // namespace e1
