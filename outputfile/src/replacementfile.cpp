// SPDX-License-Identifier: Apache-2.0
#include "outputfile/replacementfile.h"

#include "outputfile/newfile.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace outputfile {

ReplacementFile::ReplacementFile(std::filesystem::path target) : target_(std::move(target)) {}

ReplacementFile::~ReplacementFile()
{
    if (!committed_)
        discard();
}

int ReplacementFile::open()
{
    // In the target's folder, so that the rename stays on one file system.
    const std::string base = target_.string() + ".tmp" + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate = base + std::to_string(attempt);
        descriptor_ = createNew(candidate);
        if (descriptor_ >= 0) {
            temporary_ = std::move(candidate);
            // The new file keeps the permissions of the file it replaces
            // (not those of where a link leads).
            struct stat old = {};
            if (::lstat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode))
                ::fchmod(descriptor_, old.st_mode & 07777);
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

int ReplacementFile::write(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

int ReplacementFile::flush()
{
    const int synced = ::fsync(descriptor_) == 0 ? 0 : errno;
    const int closed = ::close(descriptor_) == 0 ? 0 : errno;
    descriptor_ = -1;
    return synced != 0 ? synced : closed;
}

int ReplacementFile::commit()
{
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        return errno;
    committed_ = true;
    // The rename itself reaches the disk with its folder.
    const int folder = ::open(target_.parent_path().empty() ? "." : target_.parent_path().c_str(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return 0;
}

void ReplacementFile::discard()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
}

} // namespace outputfile
