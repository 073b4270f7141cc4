// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callstore/callstore.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace calls {

// Calls a hold keeps: of a number (calling or dialled, whole), seized in
// a span.
struct KeptNumber
{
    std::string number;
    std::optional<Time> from;
    std::optional<Time> to;
};

// A recording that could not be deleted: its path inside the recordings'
// folder, and why (in English).
struct UndeletedRecording
{
    std::string path;
    std::string reason;
};

// What a deletion did: the calls deleted now, and the recordings that could
// not be (their calls stay, and the deletion is carried out again).
struct NumberDeletion
{
    std::vector<DeletedCall> deleted;
    std::vector<UndeletedRecording> failures;
};

// Deletes, on the archive's deletion order `order`, every call of the
// number seized at or after `from` and before `to` but those `kept`: each
// recording's file first (inside the recordings' folder, never through a
// link), then the calls, kept as the order's in the same transaction
// (CallStore::callsDeletedBy).
NumberDeletion deleteCallsOfNumber(CallStore &store, const std::filesystem::path &recordings,
                                   std::int64_t order, const std::string &number,
                                   std::optional<Time> from, Time to,
                                   const std::vector<KeptNumber> &kept);

} // namespace calls
