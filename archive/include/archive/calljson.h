// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archive/archivedcall.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <vector>

namespace archive {

// A call as JSON, the members named as the call store's columns: id (the
// site's own), site, board, port, channel, direction, start, answer, end,
// duration, ani, ani_restricted, dnis, category, result, answered,
// recording, recording_sha256, recording_removed; times as the store's UTC
// text, null when there is none.
nlohmann::json callJson(const calls::StoredCall &stored);
// The same, with the archive's `archive_id` and whether it holds the
// recording (`recording_kept`).
nlohmann::json archivedCallJson(const ArchivedCall &archived);

// A member at fault in a site's calls: "calls[3].channel: …".
class CallJsonError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A site's calls as it sends them: {"calls": [call, …]}, each call as
// callJson writes it. `site` and `answered`, if there, are not read: the
// site is the token's, and a call is answered when it has an answer.
std::vector<calls::StoredCall> sentCalls(const nlohmann::json &body);

} // namespace archive
