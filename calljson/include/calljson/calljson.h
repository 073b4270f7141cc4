// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callstore/storedcall.h"
#include "jsonreader/jsonerror.h"

#include <nlohmann/json.hpp>

#include <string_view>
#include <vector>

namespace calls {

// A call as JSON: a member for each column of calls::kColumns that the
// JSON has, named as the column; times as the store's UTC text, null when
// there is none.
nlohmann::json callJson(const StoredCall &stored);

// A member at fault in a site's calls: "calls[3].channel: …", in English.
using CallJsonError = jsonreader::JsonError;

// A batch of a site's calls as it sends them: {"calls": [call, …]}.
nlohmann::json callsJson(const std::vector<StoredCall> &calls);

// A site's calls as callsJson writes them, read strictly. `site` and `answered`, if there, are not
// read: the site is the token's, and a call is answered when it has an answer.
std::vector<StoredCall> sentCalls(const nlohmann::json &body);
// The same from the request's body, read with the shared reader's rules:
// nesting deeper than its limit and a member named twice are refused.
std::vector<StoredCall> readSentCalls(std::string_view body);

} // namespace calls
