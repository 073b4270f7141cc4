// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>

namespace wav {

// ITU-T G.711 companding of 16-bit linear samples, for the A-law and µ-law
// WAV formats.
std::uint8_t aLawFromLinear(std::int16_t sample);
std::uint8_t muLawFromLinear(std::int16_t sample);
std::int16_t linearFromALaw(std::uint8_t code);
std::int16_t linearFromMuLaw(std::uint8_t code);

} // namespace wav
