// SPDX-License-Identifier: Apache-2.0
#include "outputfile/writeall.h"

#include <cerrno>
#include <unistd.h>

namespace outputfile {

int writeAll(int descriptor, std::span<const unsigned char> bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        // Only a device that takes nothing answers 0: waiting would not help.
        if (written == 0)
            return EIO;
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return 0;
}

} // namespace outputfile
