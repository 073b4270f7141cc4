// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <algorithm>
#include <span>
#include <string>

// The text a library wrote into a buffer: its bytes up to the first zero
// byte, or the whole buffer when it holds none. Never reads past the buffer.
inline std::string bufferText(std::span<const char> buffer)
{
    return std::string(buffer.begin(), std::find(buffer.begin(), buffer.end(), '\0'));
}
