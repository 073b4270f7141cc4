// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callstore/callstore.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace calls {

// How long recordings are kept: each rule that is set removes recordings,
// oldest call first.
struct RetentionPolicy
{
    // Recordings of calls seized more than this many days ago.
    std::optional<int> days;
    // Then the oldest, until all recordings together take at most this.
    std::optional<double> gigabytes;
};

struct SweepResult
{
    std::int64_t files = 0;
    std::uintmax_t bytes = 0;
    // A recording that could not be removed, with the reason, one a line.
    std::vector<std::string> failures;
};

// Whether a recording (its path relative to the recordings' folder, as the
// store names it) is still being written.
using RecordingOpen = std::function<bool(const std::string &path)>;

// Removes the recordings the policy no longer keeps, oldest call first,
// never one that `isOpen` says is still being written, and marks each call's
// recording removed at `now` (the call stays), before its file goes: a check
// of the recordings never finds one gone that the store still keeps. A
// recording already gone is marked too; one whose file cannot be removed is
// kept, its mark taken back. Folders left empty below `recordings` (the
// hour folders) go. Paths are taken inside `recordings` without following
// a link; a path that leads elsewhere is a failure, never a deletion.
SweepResult sweepRecordings(CallStore &store, const std::filesystem::path &recordings,
                            const RetentionPolicy &policy, Time now, const RecordingOpen &isOpen);

// Records that the recordings of these calls were removed at `when`, or,
// without a time, that they are kept after all (their files could not be
// removed). The sweep removes the files once it returns.
using MarkRemoved =
    std::function<void(std::vector<std::int64_t> callIds, std::optional<Time> when)>;

// The same sweep, reading the store through `store` and handing each slice's
// marks to `markRemoved`: a process whose writes all go through its
// StoreWriter passes them on to it.
SweepResult sweepRecordings(const CallStore &store, const std::filesystem::path &recordings,
                            const RetentionPolicy &policy, Time now, const RecordingOpen &isOpen,
                            const MarkRemoved &markRemoved);

} // namespace calls
