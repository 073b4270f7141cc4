// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <string_view>

// Windows-1252 is the code page of every text the boards and the logs carry.
// These conversions are exact for the 251 characters the code page has;
// a character it lacks becomes '?', as the system's own conversion does.
namespace cp1252 {

std::string fromUtf16(std::u16string_view text);
std::string fromUtf8(std::string_view text);
std::u16string toUtf16(std::string_view bytes);
std::string toUtf8(std::string_view bytes);

} // namespace cp1252
