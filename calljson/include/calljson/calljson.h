// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callstore/storedcall.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <vector>

namespace calls {

// A call as JSON, the members named as the call store's columns: id (the
// site's own), site, board, port, channel, direction, start, answer, end,
// duration, ani, ani_restricted, dnis, category, result, answered,
// recording, recording_sha256, recording_removed; times as the store's UTC
// text, null when there is none.
nlohmann::json callJson(const StoredCall &stored);

// A member at fault in a site's calls: "calls[3].channel: …".
class CallJsonError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A batch of a site's calls as it sends them: {"calls": [call, …]}.
nlohmann::json callsJson(const std::vector<StoredCall> &calls);

// A site's calls as callsJson writes them, read strictly. `site` and `answered`, if there, are not
// read: the site is the token's, and a call is answered when it has an answer.
std::vector<StoredCall> sentCalls(const nlohmann::json &body);

} // namespace calls
