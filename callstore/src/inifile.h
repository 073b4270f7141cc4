// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace calls::detail {

// The value of `key` in `[section]` of an INI text as QSettings writes it:
// lines "key=value", spaces around either trimmed, a value in double quotes
// with its \" and \\ escapes undone; the last one when repeated; lines
// starting with ; or # are comments.
std::optional<std::string> iniValue(std::string_view text, std::string_view section,
                                    std::string_view key);

} // namespace calls::detail
