// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archiveclient.h"

#include "callstore/numberdeletion.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace archivesender {

// What the sender reads of the archive's answers, by the shared reader's
// rules (jsonreader/): strict JSON, a member named twice refused, nesting
// and size bounded, messages that name the member at fault, in English.

// The ids the archive says it took, from its answer to a batch:
// {"taken": [id, …]}. A jsonreader::JsonError when the answer is not that.
std::set<std::int64_t> takenIds(const Reply &reply);

// The archive's deletion orders for the site: {"deletions": [{"id",
// "number", "from", "to", "kept": [{"number", "from", "to"}]}]}, times as
// UTC text or null. A jsonreader::JsonError when the answer is not that.
struct DeletionOrder
{
    std::int64_t id = 0;
    std::string number;
    std::optional<calls::Time> from;
    calls::Time to = 0;
    std::vector<calls::KeptNumber> kept;
};
std::vector<DeletionOrder> deletionOrders(const Reply &reply);

// The archive's own words when it said what went wrong ({"error": "…"}),
// else the start of its answer.
std::string archivesWords(const Reply &reply);

} // namespace archivesender
