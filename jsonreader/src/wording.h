// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace jsonreader {

// The phrase with each {} replaced by the next of values.
std::string fill(std::string_view phrase, std::initializer_list<std::string_view> values = {});

// A problem at a member's place: `member.path: problem`, or the problem alone
// at the document's root.
std::string placed(std::string_view path, std::string_view problem);

} // namespace jsonreader
