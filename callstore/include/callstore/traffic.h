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

// Where a call's traffic is counted: its trunk, and the R2 variant its
// signals are numbered in. A trunk's calls of each variant (captures of
// trunks of two variants decoded as one site's) are counted apart, so that
// each is read in its own; the peaks are the trunk's.
struct TrafficPart
{
    TrafficTrunk trunk;
    std::string variant;
    auto operator<=>(const TrafficPart &) const = default;
};

// A trunk's quarter hours, by the variant of its calls: one for a trunk
// whose calls all came in one.
struct TrunkSlots
{
    TrafficTrunk trunk;
    std::vector<traffic::VariantSlots> variants;

    // Each of them, for traffic::figuresOf.
    std::vector<const traffic::VariantSlots *> series() const
    {
        std::vector<const traffic::VariantSlots *> all;
        for (const traffic::VariantSlots &part : variants)
            all.push_back(&part);
        return all;
    }
};

} // namespace calls
