// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

namespace bench {

// "median M ms, 99th percentile P ms, max X ms" of lags in seconds; `none`
// when there are none.
std::string lagSummary(std::vector<double> lags, const std::string &none);

} // namespace bench
