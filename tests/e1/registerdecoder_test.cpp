// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"

#include "e1/signalling/registerdecoder.h"

#include <gtest/gtest.h>
#include <vector>

namespace e1 {
namespace {

// 'f' forward, 'b' backward, with the signal number.
struct Signal
{
    char direction;
    int value;
};

struct Exchange
{
    std::string name;
    std::vector<Signal> signals;
    std::string dialledNumber;
    std::string callingNumber;
    bool restricted;
    std::optional<int> category;
    std::optional<int> bSignal;
};

class RegisterDecoderTest : public ::testing::TestWithParam<Exchange>
{
};

TEST_P(RegisterDecoderTest, FollowsTheCompelledSequence)
{
    RegisterDecoder decoder;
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
    EXPECT_EQ(result.bSignal, GetParam().bSignal);
    EXPECT_EQ(decoder.finished(), GetParam().bSignal.has_value());
}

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

TEST(RegisterDecoder, IgnoresSignalsAfterTheResult)
{
    RegisterDecoder decoder;
    decoder.forwardSignal(2);
    decoder.backwardSignal(3);
    decoder.forwardSignal(1);
    decoder.backwardSignal(1);
    decoder.forwardSignal(9);
    decoder.backwardSignal(2);
    EXPECT_EQ(decoder.result().dialledNumber, "2");
    EXPECT_EQ(decoder.result().bSignal, 1);
}

TEST(RegisterDecoder, StopsARunawayNumber)
{
    RegisterDecoder decoder;
    for (int i = 0; i < 1000; ++i) {
        decoder.forwardSignal(1);
        decoder.backwardSignal(1);
    }
    EXPECT_LE(decoder.result().dialledNumber.size(), 32u);
}

} // namespace
} // namespace e1
