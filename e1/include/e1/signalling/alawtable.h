#pragma once

#include <array>
#include <cstdint>

namespace e1 {

// A-law to linear, from spandsp's conversion, as one table lookup.
const std::array<std::int16_t, 256> &aLawToLinearTable();

} // namespace e1
