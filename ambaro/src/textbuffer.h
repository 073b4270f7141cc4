#pragma once

#include <cstddef>
#include <string_view>

namespace ambaro {

// Writes Windows-1252 text into a caller's buffer of size bytes: a shorter
// text is followed by one zero byte; a text as long or longer fills the
// buffer exactly, with no zero byte, as the original library does.
void writeText(char *buffer, std::size_t size, std::string_view cp1252Text);

// The sizes of the callers' buffers.
inline constexpr std::size_t kControlBufferSize = 256;
inline constexpr std::size_t kDllBufferSize = 257;

} // namespace ambaro
