/*
 * Copies text into a caller's fixed-size buffer, cut to fit and zero-ended only if room remains.
 */
#include "textbuffer.h"

#include <algorithm>
#include <cstring>

namespace ambaro {

void writeText(char *buffer, std::size_t size, std::string_view cp1252Text)
{
    const std::size_t length = std::min(size, cp1252Text.size());
    std::memcpy(buffer, cp1252Text.data(), length);
    if (length < size)
        buffer[length] = '\0';
}

} // namespace ambaro
