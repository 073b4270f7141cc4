// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "trafficstats/slots.h"

#include <optional>
#include <string>
#include <string_view>

namespace traffic {

// A quarter hour's counters and profile as the store and the archive keep
// them: bytes, short for the usual quarter hour whose counters are mostly
// zero and whose profile changes a few times. Decoding refuses bytes that
// are not such a coding (a damaged file), with nullopt.
std::string encodeCounters(const SlotTraffic &traffic);
std::optional<SlotTraffic> decodeCounters(std::string_view bytes, int peak);

std::string encodeProfile(const SlotProfile &profile);
std::optional<SlotProfile> decodeProfile(std::string_view bytes);

} // namespace traffic
