// SPDX-License-Identifier: Apache-2.0
#include "routes/pathid.h"

#include <charconv>

namespace archive {

// Reads the whole text as one decimal number: 42 gives 42, while empty text, "12x", "-1" and
// 9223372036854775808 give none.
std::optional<std::int64_t> idIn(const std::string &text)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

} // namespace archive
