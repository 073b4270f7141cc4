// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archive/database.h"

#include <cstdint>

namespace bench {

// The calls the benchmarks' archive holds unless told otherwise.
inline constexpr std::int64_t kArchiveCalls = 10'000'000;

std::int64_t archivedCalls(archive::Database &database);

// Fills the archive with the call store benchmark's calls up to `total`
// (or goes on filling one left half-way) by COPY, which is faster than the
// sites' API by far but passes by the quarter hours that storing keeps.
// So it fills an archive of the version before them, then brings it up to
// date, which builds them from its calls as it would an older archive's,
// and reports how long that took. An archive already at the current
// version is measured as it is: the benchmark exits, saying why, when it
// holds fewer calls than `total` or no quarter hours.
void fillArchive(archive::Database &database, std::int64_t total);

} // namespace bench
