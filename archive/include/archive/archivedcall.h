// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callstore/storedcall.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace archive {

// A call as the archive keeps it: the site's call (its own id, the site's
// name, the record, the recording's hash) under the archive's id.
struct ArchivedCall
{
    std::int64_t archiveId = 0;
    calls::StoredCall stored;
    // The archive holds the recording's file, checked against its hash.
    bool recordingKept = false;
};

// What a search asks for; every member left empty takes every call.
struct CallSearch
{
    // A part of the calling or the dialled number.
    std::optional<std::string> number;
    // Seized at or after `from`, before `to`.
    std::optional<calls::Time> from;
    std::optional<calls::Time> to;
    std::optional<std::string> site;
    // Only the calls of these sites, a site-limited user's; empty: every
    // site's.
    std::vector<std::string> sites{};
    std::optional<calls::Direction> direction;
    std::optional<bool> answered;
    int limit = 50;
    // The page after the call of this archive id, newest first.
    std::optional<std::int64_t> before;
};

inline constexpr int kLargestPage = 1000;

} // namespace archive
