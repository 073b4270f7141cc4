#pragma once

#include "e1/types.h"

#include <optional>
#include <string>
#include <string_view>

namespace e1 {

// 2026-12-14T09:31:05.120Z: UTC to the millisecond.
std::string formatUtc(CaptureTime time);
// The same form, with or without the milliseconds; nullopt when it is not one.
std::optional<CaptureTime> parseUtc(std::string_view text);

} // namespace e1
