// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace archive {

// The id a path names (a route's group of digits), or none when it is not
// one: beyond 64 bits.
std::optional<std::int64_t> idIn(const std::string &text);

} // namespace archive
