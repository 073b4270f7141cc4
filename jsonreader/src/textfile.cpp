// SPDX-License-Identifier: Apache-2.0
#include "jsonreader/textfile.h"

#include "jsonreader/jsonerror.h"
#include "wording.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jsonreader {

namespace {
[[noreturn]] void refuse(std::string_view reason)
{
    throw JsonError(std::string(reason));
}

[[noreturn]] void refuseTooLarge(const Phrases &phrases)
{
    constexpr std::uintmax_t kMegabyte = 1024 * 1024;
    throw JsonError(fill(phrases.fileTooLarge, {std::to_string(kMaxTextBytes / kMegabyte)}));
}
} // namespace

// The file is opened without waiting, so that a FIFO is refused rather than
// waited on, and its kind is told by what was opened, not by an earlier look.
std::string readText(const std::filesystem::path &path, const Phrases &phrases)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        refuse(errno == ENOENT || errno == ENOTDIR ? phrases.fileMissing : phrases.fileNotOpened);
    const struct Closer
    {
        int descriptor;
        ~Closer() { ::close(descriptor); }
    } closer{descriptor};
    struct stat status = {};
    if (::fstat(descriptor, &status) != 0)
        refuse(phrases.fileNotRead);
    if (S_ISDIR(status.st_mode))
        refuse(phrases.fileIsFolder);
    if (S_ISFIFO(status.st_mode))
        refuse(phrases.fileIsFifo);
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        refuse(phrases.fileIsDevice);
    if (!S_ISREG(status.st_mode))
        refuse(phrases.fileNotRegular);
    if (static_cast<std::uintmax_t>(status.st_size) > kMaxTextBytes)
        refuseTooLarge(phrases);
    // The file may grow while it is read: never more than the limit.
    std::string text(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t length = 0;
    for (;;) {
        if (length == text.size()) {
            if (length > kMaxTextBytes)
                refuseTooLarge(phrases);
            text.resize(
                std::min<std::size_t>(std::max<std::size_t>(2 * length, 4096), kMaxTextBytes + 1));
        }
        const ssize_t got = ::read(descriptor, text.data() + length, text.size() - length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            refuse(phrases.fileNotRead);
        if (got == 0)
            break;
        length += static_cast<std::size_t>(got);
    }
    text.resize(length);
    return text;
}

} // namespace jsonreader
