#pragma once

#include <cstdint>

namespace ambaro {

// ITU-T G.711 companding of 16-bit linear samples, for the A-law and µ-law
// recording formats.
std::uint8_t aLawFromLinear(std::int16_t sample);
std::uint8_t muLawFromLinear(std::int16_t sample);

} // namespace ambaro
