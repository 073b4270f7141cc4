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

struct DeletedCall
{
    std::int64_t id = 0;
    Time start = 0;
    // Empty when it had none, or retention had removed it.
    std::string recordingSha256;
};

// What a deletion did: the calls deleted, and the recordings that could
// not be (their calls stay, and the deletion is carried out again).
struct NumberDeletion
{
    std::vector<DeletedCall> deleted;
    std::vector<std::string> failures;
};

// Deletes every call of the number seized at or after `from` and before
// `to` but those `kept`: each recording's file first (inside the
// recordings' folder, never through a link), then the call.
NumberDeletion deleteCallsOfNumber(CallStore &store, const std::filesystem::path &recordings,
                                   const std::string &number, std::optional<Time> from, Time to,
                                   const std::vector<KeptNumber> &kept);

} // namespace calls
