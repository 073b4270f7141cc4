// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <span>
#include <string_view>

namespace outputfile {

// Writes every byte to the descriptor: a write that a signal interrupts
// (EINTR) is made again, one that takes part of the bytes goes on with the
// rest. 0, or the system's error number of the write that failed (EIO for
// a write that took nothing).
int writeAll(int descriptor, std::span<const unsigned char> bytes);

inline int writeAll(int descriptor, std::string_view bytes)
{
    return writeAll(descriptor,
                    {reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size()});
}

} // namespace outputfile
