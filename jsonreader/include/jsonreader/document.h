// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "jsonreader/phrases.h"

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

namespace jsonreader {

// The deepest nesting of objects and lists read. The documents read are a
// few levels deep; thousands would only cost memory and time.
inline constexpr std::size_t kMaxJsonDepth = 100;

// Reads a JSON document strictly: a member named twice in one object, a
// number beyond a double's range or nesting deeper than kMaxJsonDepth is
// refused like invalid JSON, with a JsonError that says where (the member's
// path, or the line and column where reading stopped).
nlohmann::json readJson(std::string_view text, const Phrases &phrases);

} // namespace jsonreader
