// SPDX-License-Identifier: Apache-2.0
#include "wav/g711.h"

#include <gtest/gtest.h>

#include <string>

namespace wav {
namespace {

// Checks the A-law and mu-law coding of single 16-bit samples against known bytes. Each row gives
// one linear sample and the byte expected from each law, and one test runs both encoders on it.
struct Companded
{
    std::int16_t linear;
    std::uint8_t aLaw;
    std::uint8_t muLaw;
};

class G711 : public ::testing::TestWithParam<Companded>
{
};

TEST_P(G711, CodesTheStandardsValues)
{
    EXPECT_EQ(aLawFromLinear(GetParam().linear), GetParam().aLaw);
    EXPECT_EQ(muLawFromLinear(GetParam().linear), GetParam().muLaw);
}

// Silence, the extremes and a value in a middle segment.
INSTANTIATE_TEST_SUITE_P(Samples, G711,
                         ::testing::Values(Companded{0, 0xD5, 0xFF}, Companded{-1, 0x55, 0x7F},
                                           Companded{32767, 0xAA, 0x80},
                                           Companded{-32768, 0x2A, 0x00},
                                           Companded{1000, 0xFA, 0xCE}),
                         [](const ::testing::TestParamInfo<Companded> &info) {
                             // As an int, -32768 can be negated.
                             const int linear = info.param.linear;
                             // Test names may hold only letters, digits and underscores, so the
                             // sign is spelled out; it also keeps negative names distinct from
                             // positive ones.
                             return (linear < 0 ? "minus" : "") +
                                    std::to_string(linear < 0 ? -linear : linear);
                         });

} // namespace
} // namespace wav
