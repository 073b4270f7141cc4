// SPDX-License-Identifier: Apache-2.0
#include "trafficstats/erlang.h"

namespace traffic {

// Computes the Erlang B blocking by its recursion over channels, from 1.0 with none; channelsFor
// runs the same recursion and stops at the first count that meets the target.
double erlangB(double erlangs, int channels)
{
    if (erlangs <= 0)
        return channels > 0 ? 0.0 : 1.0;
    double blocking = 1.0;
    // 2 erlangs give 2/3 on one channel, 0.4 on two.
    for (int n = 1; n <= channels; ++n)
        blocking = erlangs * blocking / (n + erlangs * blocking);
    return blocking;
}

int channelsFor(double erlangs, double blocking)
{
    if (erlangs <= 0)
        return 0;
    double lost = 1.0;
    for (int n = 1; n <= kMostChannels; ++n) {
        lost = erlangs * lost / (n + erlangs * lost);
        if (lost <= blocking)
            return n;
    }
    return kMostChannels;
}

} // namespace traffic
