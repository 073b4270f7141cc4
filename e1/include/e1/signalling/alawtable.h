// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace e1 {

// A-law to linear, from spandsp's conversion, as one table lookup.
const std::array<std::int16_t, 256> &aLawToLinearTable();

// Both directions of a call heard as one: each pair of A-law samples as the
// sum of their linear values, clipped to 16 bits, appended to mixed.
void appendMixed(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second,
                 std::vector<std::int16_t> &mixed);

} // namespace e1
