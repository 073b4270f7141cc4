// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callrecord/time.h"

#include <optional>
#include <string>
#include <string_view>

namespace calls {

// 2026-12-14T09:31:05.120Z: UTC to the millisecond.
std::string formatUtc(Time time);
// The same form, with or without the milliseconds; nullopt when it is not one.
std::optional<Time> parseUtc(std::string_view text);
// A span as seconds to the millisecond, rounded down: 1.500.
std::string formatSeconds(Time span);

} // namespace calls
