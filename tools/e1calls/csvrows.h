// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callstore/integrity.h"
#include "callstore/storedcall.h"

#include <string>
#include <string_view>

namespace e1calls {

extern const char *const kCallsHeader;
extern const char *const kProblemsHeader;

// A CSV field: in double quotes, its quotes doubled, when it holds a comma,
// a quote or a line break.
std::string csvField(std::string_view text);

// One line (no line end) of each listing.
std::string callLine(const calls::StoredCall &stored);
std::string problemLine(const calls::RecordingProblem &problem);

} // namespace e1calls
