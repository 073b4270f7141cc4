// SPDX-License-Identifier: Apache-2.0
#include "e1/signalling/alawtable.h"

#include "spandspheaders.h"

#include <algorithm>
#include <limits>

namespace e1 {

const std::array<std::int16_t, 256> &aLawToLinearTable()
{
    static const std::array<std::int16_t, 256> table = [] {
        std::array<std::int16_t, 256> values{};
        for (int code = 0; code < 256; ++code)
            values[code] = alaw_to_linear(static_cast<std::uint8_t>(code));
        return values;
    }();
    return table;
}

void appendMixed(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second,
                 std::vector<std::int16_t> &mixed)
{
    const auto &linear = aLawToLinearTable();
    const std::size_t count = std::min(first.size(), second.size());
    for (std::size_t i = 0; i < count; ++i) {
        const int sum = linear[first[i]] + linear[second[i]];
        mixed.push_back(
            static_cast<std::int16_t>(std::clamp<int>(sum, std::numeric_limits<std::int16_t>::min(),
                                                      std::numeric_limits<std::int16_t>::max())));
    }
}

} // namespace e1
