// SPDX-License-Identifier: Apache-2.0
#pragma once

namespace traffic {

// Erlang's B formula: the share of calls offered `erlangs` of traffic that
// find all `channels` busy (lost calls cleared), by its recurrence
// B(E, 0) = 1, B(E, n) = E·B(E, n−1) / (n + E·B(E, n−1)), which stays
// within a double's range for any number of channels.
double erlangB(double erlangs, int channels);

// The fewest channels that carry `erlangs` losing at most `blocking` of
// the calls (0.01 for 1 %); 0 for no traffic. At most kMostChannels.
inline constexpr int kMostChannels = 100'000;
int channelsFor(double erlangs, double blocking);

} // namespace traffic
