#pragma once

#include <string>
#include <string_view>

namespace ambaro {

// Converts UTF-8 (as the configuration file holds it, already validated by
// the JSON parser) to UTF-16, for the wide texts of events.
std::u16string utf16FromUtf8(std::string_view text);

} // namespace ambaro
