// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "livestate/spanalarms.h"

#include <cstdint>
#include <optional>
#include <string>

namespace calls {

// An alarm interval as the store keeps it: its row's id (a site's own, as
// a call's), the site and the interval. `revision` rises at each change, so
// that a row read for sending is marked sent only as it was read.
struct StoredAlarm
{
    std::int64_t id = 0;
    std::string site;
    livestate::AlarmInterval interval;
    std::int64_t revision = 0;
};

// A span's quarter of an hour of error counts as the store keeps them.
struct StoredErrorCounts
{
    std::int64_t id = 0;
    std::string site;
    livestate::ErrorCounts counts;
    std::int64_t revision = 0;
};

// Which alarms or counts, newest first (by their start or quarter).
struct AlarmQuery
{
    std::optional<std::string> site;
    std::optional<int> trunk;
    std::optional<Time> from; // starting (or, for an alarm, still open) at or after
    std::optional<Time> to;   // starting before
    std::size_t limit = 1000;
};

} // namespace calls
