// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace archive {

// UTF-8 without control characters: a text PostgreSQL keeps as it is and a
// list shows on one line.
bool isPlainText(std::string_view text);
// The text as plain text, for the audit's record of what a client sent:
// each malformed byte and control character as U+FFFD, at most `most`
// code points.
std::string plainTextOf(std::string_view text, std::size_t most);

} // namespace archive
