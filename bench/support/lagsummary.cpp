// SPDX-License-Identifier: Apache-2.0
#include "lagsummary.h"

#include <algorithm>
#include <cmath>

namespace bench {

// Sorts its own copy of the lags and picks by rank, rounding the index down: of 10 lags, the
// median is index 4 and the 99th percentile index 8.
std::string lagSummary(std::vector<double> lags, const std::string &none)
{
    // Also keeps size() - 1 below from wrapping round.
    if (lags.empty())
        return none;
    std::sort(lags.begin(), lags.end());
    const auto at = [&](double share) {
        const auto index = static_cast<std::size_t>(share * static_cast<double>(lags.size() - 1));
        return std::to_string(std::lround(lags[index] * 1000));
    };
    return "median " + at(0.5) + " ms, 99th percentile " + at(0.99) + " ms, max " + at(1.0) + " ms";
}

} // namespace bench
