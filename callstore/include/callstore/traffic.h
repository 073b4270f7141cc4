// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callrecord/time.h"
#include "trafficstats/figures.h"

#include <optional>
#include <string>
#include <vector>

namespace calls {

// A trunk whose traffic a store or an archive keeps: a site's board (0 for
// the calls e1decode decoded from a capture).
struct TrafficTrunk
{
    std::string site;
    int board = 0;
    auto operator<=>(const TrafficTrunk &) const = default;
};

// Which quarter hours to read: those that begin in [from, to), of every
// trunk or of a site's, or of one of its boards.
struct TrafficQuery
{
    Time from = 0;
    Time to = 0;
    std::optional<std::string> site;
    std::optional<int> board;
};

struct TrunkSlots
{
    TrafficTrunk trunk;
    traffic::SlotSeries quarterHours;
};

} // namespace calls
