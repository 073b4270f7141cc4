// SPDX-License-Identifier: Apache-2.0
#include "wav/g711.h"

// spandsp's G.711 coder; its header needs these two before it.
// clang-format off
#include <spandsp/telephony.h>
#include <spandsp/bit_operations.h>
#include <spandsp/g711.h>
// clang-format on

namespace wav {

std::uint8_t aLawFromLinear(std::int16_t sample)
{
    return linear_to_alaw(sample);
}

std::uint8_t muLawFromLinear(std::int16_t sample)
{
    return linear_to_ulaw(sample);
}

std::int16_t linearFromALaw(std::uint8_t code)
{
    return alaw_to_linear(code);
}

std::int16_t linearFromMuLaw(std::uint8_t code)
{
    return ulaw_to_linear(code);
}

} // namespace wav
