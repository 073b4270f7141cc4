// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"

#include "e1/signalling/r2variants.h"
#include "signalling/registerdecoder.h"

#include <gtest/gtest.h>
#include <vector>

namespace e1 {
namespace {

// 'f' forward, 'b' backward, with the signal number.
struct Signal
{
    // The test body compares with 'f' alone and feeds whatever else it finds to backwardSignal, so
    // a row should hold just these two letters.
    char direction;
    // Counted from 1, with 10 standing for the digit 0: the three forward 10s after the first
    // digit of CallingNumberAfterFirstDigit make "2000". What a value means depends on the signals
    // before it. In that row the first forward 1 answers a backward 5 and is the category, while
    // the next one is a digit of the calling number.
    int value;
};

// One call as seen on both registers, in the order the signals came, and what the decoder must
// hold after the last of them. The rows fill the fields by position, so a new field belongs at the
// end with a default, as variant has; otherwise every row would have to change.
struct Exchange
{
    // Googletest accepts only letters, digits and underscores in the name of a parameterised case,
    // and no two alike within one instantiation.
    std::string name;
    std::vector<Signal> signals;
    // The number left once repeats are taken into account, not each digit that was sent.
    // StartAgainOnA2 sends 8 and 9, drops both on the backward 2 and then sends 3 and 4, so "34"
    // is expected.
    std::string dialledNumber;
    // Empty in three different cases: the number was never asked for, it was withheld, or its end
    // signal came before any digit. Only the restricted flag tells the withheld one from the
    // others.
    std::string callingNumber;
    // The signal that withholds the number differs between variants: forward 12 in the Brazilian
    // row, forward 15 in the "ar" and "mx" rows. In EndOfDiallingByPulsedA3 a forward 15 without
    // digits merely ends the number, so this stays false there.
    bool restricted;
    // Empty if the forward register was never asked for it, as in CongestionOnA4, where the 3 sent
    // after the backward 4 must not be taken for a category. It may also arrive only after the
    // change to group B: in CategoryRepeatedInGroupBIsNotADigit the 8 that follows the backward 3
    // is both the first and the only category.
    std::optional<int> category;
    // The backward signal that settled the call, which need not come from group B. CongestionOnA4
    // and ItuAcceptedInGroupA end in group A with 4 and 6, and MxCongestionInGroupC ends in group
    // C with 4. Empty means the exchange stopped while the registers were still at work.
    std::optional<int> bSignal;
    // The signals' meanings are this variant's.
    std::string_view variant = kBrazil.name;
};

// Carries no state of its own; each row gets a new decoder in the test body. The suite is
// instantiated twice, and the prefixes Sequences and Variants keep the case names apart.
class RegisterDecoderTest : public ::testing::TestWithParam<Exchange>
{
};

// Feeds a row's signals one by one and looks at the result only after the last, so a wrong step in
// between shows up as a wrong number, category or closing signal at the end.
TEST_P(RegisterDecoderTest, FollowsTheCompelledSequence)
{
    // The same signal number asks for different things in different variants, so the row has to
    // name its own. Backward 9 steps back to the digit before last in the Brazilian row but asks
    // for a calling digit in the "ve" row.
    const R2Variant *variant = variantNamed(GetParam().variant);
    // ASSERT and not EXPECT: it leaves the test on a mistyped variant name, before the pointer is
    // dereferenced below.
    ASSERT_NE(variant, nullptr);
    RegisterDecoder decoder(*variant);
    // Order matters, because each signal is read in the light of those before it. Two backward
    // signals may follow each other, as when a pulsed one comes after a request that got no
    // answer.
    for (const Signal &signal : GetParam().signals) {
        if (signal.direction == 'f')
            decoder.forwardSignal(signal.value);
        else
            decoder.backwardSignal(signal.value);
    }
    const auto &result = decoder.result();
    EXPECT_EQ(result.dialledNumber, GetParam().dialledNumber);
    EXPECT_EQ(result.callingNumber, GetParam().callingNumber);
    EXPECT_EQ(result.callingNumberRestricted, GetParam().restricted);
    EXPECT_EQ(result.category, GetParam().category);
    // Compares two optionals, so an expected empty value passes only if the decoder's is empty
    // too.
    EXPECT_EQ(result.bSignal, GetParam().bSignal);
    // The decoder is finished exactly when a closing signal has been found. StartAgainOnA2 ends
    // with a number of two digits but no such signal, so it must still count as unfinished.
    EXPECT_EQ(decoder.finished(), GetParam().bSignal.has_value());
}

// Rows without a variant, so they run as Brazil. In DigitBeforeLastAgainOnA9 the digits 1, 2, 3
// are in when backward 9 asks for the 2 again: the number falls back to "1", and the repeated 2
// and 3 make "123" rather than "12323". In EndOfDiallingByPulsedA3 the last backward 1 asks for a
// digit that never comes; the backward 3 then ends dialling at "55", the forward 1 is the category
// once more and the backward 5 closes the call.
INSTANTIATE_TEST_SUITE_P(
    Sequences, RegisterDecoderTest,
    ::testing::Values(
        // 2000 dialled, calling number 1140 asked after the first digit.
        Exchange{"CallingNumberAfterFirstDigit",
                 {{'f', 2},  {'b', 5}, {'f', 1},  {'b', 5}, {'f', 1},  {'b', 5},
                  {'f', 1},  {'b', 5}, {'f', 4},  {'b', 5}, {'f', 10}, {'b', 5},
                  {'f', 15}, {'b', 1}, {'f', 10}, {'b', 1}, {'f', 10}, {'b', 1},
                  {'f', 10}, {'b', 3}, {'f', 1},  {'b', 1}},
                 "2000",
                 "1140",
                 false,
                 1,
                 1},
        Exchange{"CallingNumberAfterLastDigit",
                 {{'f', 4},
                  {'b', 1},
                  {'f', 3},
                  {'b', 5},
                  {'f', 2},
                  {'b', 5},
                  {'f', 9},
                  {'b', 5},
                  {'f', 15},
                  {'b', 3},
                  {'f', 2},
                  {'b', 2}},
                 "43",
                 "9",
                 false,
                 2,
                 2},
        Exchange{"RestrictedCallingNumber",
                 {{'f', 7},
                  {'b', 5},
                  {'f', 1},
                  {'b', 5},
                  {'f', 12},
                  {'b', 1},
                  {'f', 7},
                  {'b', 3},
                  {'f', 1},
                  {'b', 6}},
                 "77",
                 "",
                 true,
                 1,
                 6},
        Exchange{"EndOfDiallingByPulsedA3",
                 {{'f', 5},
                  {'b', 5},
                  {'f', 1},
                  {'b', 5},
                  {'f', 15},
                  {'b', 1},
                  {'f', 5},
                  {'b', 1},
                  {'b', 3},
                  {'f', 1},
                  {'b', 5}},
                 "55",
                 "",
                 false,
                 1,
                 5},
        Exchange{"CongestionOnA4",
                 {{'f', 2}, {'b', 4}, {'f', 3}, {'b', 1}},
                 "2",
                 "",
                 false,
                 std::nullopt,
                 4},
        Exchange{"StartAgainOnA2",
                 {{'f', 8}, {'b', 1}, {'f', 9}, {'b', 2}, {'f', 3}, {'b', 1}, {'f', 4}},
                 "34",
                 "",
                 false,
                 std::nullopt,
                 std::nullopt},
        Exchange{"DigitBeforeLastAgainOnA9",
                 {{'f', 1},
                  {'b', 1},
                  {'f', 2},
                  {'b', 1},
                  {'f', 3},
                  {'b', 9},
                  {'f', 2},
                  {'b', 1},
                  {'f', 3}},
                 "123",
                 "",
                 false,
                 std::nullopt,
                 std::nullopt},
        Exchange{"CategoryRepeatedInGroupBIsNotADigit",
                 {{'f', 6}, {'b', 3}, {'f', 8}, {'b', 7}},
                 "6",
                 "",
                 false,
                 8,
                 7}),
    byName);

// Each variant's own meanings. A backward signal without a forward one
// before it is pulsed, after the backward register's time-out.
INSTANTIATE_TEST_SUITE_P(
    Variants, RegisterDecoderTest,
    ::testing::Values(
        // I-15 ends the calling number, then the dialled number: no digit.
        Exchange{"ItuEndSignalEndsEitherNumber",
                 {{'f', 2},
                  {'b', 5},
                  {'f', 1},
                  {'b', 5},
                  {'f', 3},
                  {'b', 5},
                  {'f', 4},
                  {'b', 5},
                  {'f', 15},
                  {'b', 1},
                  {'f', 10},
                  {'b', 1},
                  {'f', 15},
                  {'b', 3},
                  {'f', 1},
                  {'b', 6}},
                 "20",
                 "34",
                 false,
                 1,
                 6,
                 "itu"},
        // A-6 accepts the call as B-6 would, charged.
        Exchange{"ItuAcceptedInGroupA",
                 {{'f', 2}, {'b', 1}, {'f', 3}, {'b', 6}},
                 "23",
                 "",
                 false,
                 std::nullopt,
                 6,
                 "itu"},
        Exchange{"ItuLastButOneAgainOnA2",
                 {{'f', 5}, {'b', 1}, {'f', 6}, {'b', 2}, {'f', 5}, {'b', 1}, {'f', 6}},
                 "56",
                 "",
                 false,
                 std::nullopt,
                 std::nullopt,
                 "itu"},
        Exchange{"ItuLastButTwoAgainOnA7",
                 {{'f', 1},
                  {'b', 1},
                  {'f', 2},
                  {'b', 1},
                  {'f', 3},
                  {'b', 1},
                  {'f', 4},
                  {'b', 7},
                  {'f', 2},
                  {'b', 1},
                  {'f', 3},
                  {'b', 1},
                  {'f', 4}},
                 "1234",
                 "",
                 false,
                 std::nullopt,
                 std::nullopt,
                 "itu"},
        Exchange{"ItuLastButThreeAgainOnA8",
                 {{'f', 1},
                  {'b', 1},
                  {'f', 2},
                  {'b', 1},
                  {'f', 3},
                  {'b', 1},
                  {'f', 4},
                  {'b', 8},
                  {'f', 1},
                  {'b', 1},
                  {'f', 2},
                  {'b', 1},
                  {'f', 3},
                  {'b', 1},
                  {'f', 4}},
                 "1234",
                 "",
                 false,
                 std::nullopt,
                 std::nullopt,
                 "itu"},
        Exchange{"ArCallingNumberEndsOnI12",
                 {{'f', 4},
                  {'b', 5},
                  {'f', 1},
                  {'b', 5},
                  {'f', 7},
                  {'b', 5},
                  {'f', 12},
                  {'b', 1},
                  {'f', 2},
                  {'b', 3},
                  {'f', 1},
                  {'b', 6}},
                 "42",
                 "7",
                 false,
                 1,
                 6,
                 "ar"},
        Exchange{"ArRestrictedOnI15FromAPayPhone",
                 {{'f', 4}, {'b', 5}, {'f', 4}, {'b', 5}, {'f', 15}, {'b', 3}, {'f', 4}, {'b', 7}},
                 "4",
                 "",
                 true,
                 4,
                 7,
                 "ar"},
        // Dialling ends by time-out; the pulsed A-6 asks for the category
        // and changes to group C.
        Exchange{"MxDialledNumberThenGroupC",
                 {{'f', 5},
                  {'b', 1},
                  {'f', 5},
                  {'b', 1},
                  {'f', 1},
                  {'b', 1},
                  {'b', 6},
                  {'f', 1},
                  {'b', 1},
                  {'f', 2},
                  {'b', 1},
                  {'f', 3},
                  {'b', 1},
                  {'f', 15},
                  {'b', 3},
                  {'f', 1},
                  {'b', 1}},
                 "551",
                 "23",
                 false,
                 1,
                 1,
                 "mx"},
        // C-5 asks for the next dialled digit and goes back to group A.
        Exchange{"MxCallingNumberFirstThenGroupAOnC5",
                 {{'f', 5},
                  {'b', 6},
                  {'f', 1},
                  {'b', 1},
                  {'f', 2},
                  {'b', 1},
                  {'f', 15},
                  {'b', 5},
                  {'f', 5},
                  {'b', 1},
                  {'f', 1},
                  {'b', 1},
                  {'b', 3},
                  {'f', 1},
                  {'b', 5}},
                 "551",
                 "2",
                 false,
                 1,
                 5,
                 "mx"},
        // After the calling number's end, C-1 can only ask for a dialled digit.
        Exchange{"MxC1AfterTheCallingNumberAsksForADialledDigit",
                 {{'f', 5},
                  {'b', 6},
                  {'f', 1},
                  {'b', 1},
                  {'f', 2},
                  {'b', 1},
                  {'f', 15},
                  {'b', 1},
                  {'f', 5},
                  {'b', 1},
                  {'f', 1},
                  {'b', 3},
                  {'f', 1},
                  {'b', 2}},
                 "551",
                 "2",
                 false,
                 1,
                 2,
                 "mx"},
        Exchange{"MxI15AloneWithholdsTheCallingNumber",
                 {{'f', 5},
                  {'b', 1},
                  {'f', 1},
                  {'b', 6},
                  {'f', 1},
                  {'b', 1},
                  {'f', 15},
                  {'b', 3},
                  {'f', 1},
                  {'b', 2}},
                 "51",
                 "",
                 true,
                 1,
                 2,
                 "mx"},
        Exchange{"MxCongestionInGroupC",
                 {{'f', 5}, {'b', 6}, {'f', 1}, {'b', 4}},
                 "5",
                 "",
                 false,
                 1,
                 4,
                 "mx"},
        // A-1 asks for the next digit of the number being sent.
        Exchange{"CnCallingNumberAfterFirstDigit",
                 {{'f', 8},
                  {'b', 6},
                  {'f', 1},
                  {'b', 1},
                  {'f', 3},
                  {'b', 1},
                  {'f', 5},
                  {'b', 1},
                  {'f', 15},
                  {'b', 1},
                  {'f', 6},
                  {'b', 1},
                  {'f', 10},
                  {'b', 3},
                  {'f', 1},
                  {'b', 1}},
                 "860",
                 "35",
                 false,
                 1,
                 1,
                 "cn"},
        Exchange{"CnCallingNumberAfterLastDigit",
                 {{'f', 8},
                  {'b', 1},
                  {'f', 6},
                  {'b', 6},
                  {'f', 1},
                  {'b', 1},
                  {'f', 3},
                  {'b', 1},
                  {'f', 15},
                  {'b', 3},
                  {'f', 1},
                  {'b', 2}},
                 "86",
                 "3",
                 false,
                 1,
                 2,
                 "cn"},
        Exchange{"VeCategoryOnA5CallingDigitsOnA9",
                 {{'f', 2},
                  {'b', 5},
                  {'f', 1},
                  {'b', 9},
                  {'f', 4},
                  {'b', 9},
                  {'f', 4},
                  {'b', 9},
                  {'f', 15},
                  {'b', 1},
                  {'f', 1},
                  {'b', 3},
                  {'f', 1},
                  {'b', 6}},
                 "21",
                 "44",
                 false,
                 1,
                 6,
                 "ve"}),
    byName);

TEST(RegisterDecoder, IgnoresSignalsAfterTheResult)
{
    RegisterDecoder decoder;
    // The shortest full call: one digit, backward 3 to end dialling, the category, and backward 1
    // as the closing signal.
    decoder.forwardSignal(2);
    decoder.backwardSignal(3);
    decoder.forwardSignal(1);
    decoder.backwardSignal(1);
    // Before the result, a 9 could have been taken for a digit or a category and the 2 for a
    // closing signal; now neither may change anything.
    decoder.forwardSignal(9);
    decoder.backwardSignal(2);
    EXPECT_EQ(decoder.result().dialledNumber, "2");
    // An empty optional never equals 1, so this also checks that a closing signal was found at
    // all.
    EXPECT_EQ(decoder.result().bSignal, 1);
}

TEST(RegisterDecoder, StopsARunawayNumber)
{
    RegisterDecoder decoder;
    // Each backward 1 asks for one more digit, so nothing in the exchange itself ever ends the
    // number; 1000 rounds go far past the limit checked below.
    for (int i = 0; i < 1000; ++i) {
        decoder.forwardSignal(1);
        decoder.backwardSignal(1);
    }
    // An upper bound, not an exact length: the test fixes that growth stops by 32 digits, not what
    // the decoder does with the rest.
    EXPECT_LE(decoder.result().dialledNumber.size(), 32u);
}

} // namespace
} // namespace e1
