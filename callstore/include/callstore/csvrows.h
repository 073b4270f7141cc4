// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callstore/integrity.h"
#include "callstore/storedcall.h"

#include <string>
#include <string_view>

namespace calls {

extern const char *const kCallsCsvHeader;
extern const char *const kProblemsCsvHeader;

// A CSV field: in double quotes, its quotes doubled, when it holds a comma,
// a quote or a line break.
std::string csvField(std::string_view text);

// One line (no line end) of each listing.
std::string callCsvLine(const StoredCall &stored);
std::string problemCsvLine(const RecordingProblem &problem);

} // namespace calls
