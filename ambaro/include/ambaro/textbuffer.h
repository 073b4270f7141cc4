// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace ambaro {

// The sizes of the callers' buffers: GetErrorMessage's and GetVersion's, and
// the C exports'.
inline constexpr std::size_t kControlBufferSize = 256;
inline constexpr std::size_t kDllBufferSize = 257;

// Writes Windows-1252 text into a caller's buffer of size bytes: a shorter
// text is followed by one zero byte; a text as long or longer fills the
// buffer exactly, with no zero byte, as the original library does. Inline so
// that a stand-in for the control writes buffers by the same rule.
inline void writeText(char *buffer, std::size_t size, std::string_view cp1252Text)
{
    const std::size_t length = std::min(size, cp1252Text.size());
    std::memcpy(buffer, cp1252Text.data(), length);
    if (length < size)
        buffer[length] = '\0';
}

} // namespace ambaro
