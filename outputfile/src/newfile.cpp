// SPDX-License-Identifier: Apache-2.0
#include "outputfile/newfile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace outputfile {

int createNew(const std::filesystem::path &path)
{
    // O_EXCL alone already refuses a link at the name; O_NOFOLLOW says so
    // where a reader looks for it.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

std::FILE *createNewStream(const std::filesystem::path &path)
{
    const int descriptor = createNew(path);
    if (descriptor < 0)
        return nullptr;
    std::FILE *stream = ::fdopen(descriptor, "wb");
    if (!stream) {
        const int error = errno;
        ::close(descriptor);
        ::unlink(path.c_str());
        errno = error;
    }
    return stream;
}

} // namespace outputfile
