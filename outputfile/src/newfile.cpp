// SPDX-License-Identifier: Apache-2.0
#include "outputfile/newfile.h"

#include "outputfile/writeall.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace outputfile {

namespace {

// Writes head into a file without a name in the folder, then gives it the
// name: whoever looks at the name sees nothing or the whole head. -1 with
// errno when the system cannot make unnamed files there (no O_TMPFILE,
// a file system without them, no /proc), so that the caller goes the
// named way; kUnnamedFailed when writing or naming failed for good.
constexpr int kUnnamedFailed = -2;

int createUnnamedThenName(const std::filesystem::path &path, std::span<const unsigned char> head)
{
#ifdef O_TMPFILE
    const auto folder = path.has_parent_path() ? path.parent_path() : ".";
    const int unnamed = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (unnamed < 0)
        return -1;
    if (const int error = writeAll(unnamed, head); error != 0) {
        ::close(unnamed);
        errno = error;
        return kUnnamedFailed;
    }
    // Linking never replaces: a name anything already has (even a link
    // that leads nowhere) fails with EEXIST, as O_EXCL does.
    const std::string self = "/proc/self/fd/" + std::to_string(unnamed);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return unnamed;
    const int error = errno;
    ::close(unnamed);
    errno = error;
    // Without /proc the descriptor has no path to link from; the named way
    // then tells a folder that is missing.
    return error == ENOENT ? -1 : kUnnamedFailed;
#else
    (void)path;
    (void)head;
    errno = EOPNOTSUPP;
    return -1;
#endif
}

} // namespace

int createNew(const std::filesystem::path &path)
{
    // O_EXCL alone already refuses a link at the name; O_NOFOLLOW says so
    // where a reader looks for it.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

int createNewHolding(const std::filesystem::path &path, std::span<const unsigned char> head)
{
    const int descriptor = createUnnamedThenName(path, head);
    if (descriptor != -1)
        return descriptor == kUnnamedFailed ? -1 : descriptor;
    const int named = createNew(path);
    if (named < 0)
        return -1;
    if (const int error = writeAll(named, head); error != 0) {
        ::close(named);
        ::unlink(path.c_str());
        errno = error;
        return -1;
    }
    return named;
}

std::FILE *createNewStream(const std::filesystem::path &path, std::span<const unsigned char> head)
{
    const int descriptor = createNewHolding(path, head);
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
