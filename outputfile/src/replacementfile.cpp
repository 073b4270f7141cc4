// SPDX-License-Identifier: Apache-2.0
#include "outputfile/replacementfile.h"

#include "outputfile/newfile.h"
#include "outputfile/writeall.h"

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

namespace {

std::filesystem::path folderOf(const std::filesystem::path &target)
{
    return target.has_parent_path() ? target.parent_path() : ".";
}

// A name beside the target that nothing has, made by `make` (which gives
// -1 with errno EEXIST while the name is taken): 0 or the error number.
template <typename Make>
int takeTemporaryName(const std::filesystem::path &target, std::filesystem::path &taken,
                      Make &&make)
{
    // In the target's folder, so that the rename stays on one file system.
    const std::string base = target.string() + ".tmp" + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate = base + std::to_string(attempt);
        if (make(candidate) == 0) {
            taken = std::move(candidate);
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

} // namespace

int ReplacementFile::open()
{
    // Written without a name where the system can, so that a process
    // killed while writing leaves nothing in the folder; named at flush().
#ifdef O_TMPFILE
    if (::access("/proc/self/fd", F_OK) == 0) {
        descriptor_ = ::open(folderOf(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (descriptor_ >= 0) {
            keepPermissions();
            return 0;
        }
    }
#endif
    const int error = takeTemporaryName(target_, temporary_, [this](const auto &candidate) {
        descriptor_ = createNew(candidate);
        return descriptor_ >= 0 ? 0 : -1;
    });
    if (error == 0)
        keepPermissions();
    return error;
}

// The new file keeps the permissions of the file it replaces (not those of
// where a link leads).
void ReplacementFile::keepPermissions()
{
    struct stat old = {};
    if (::lstat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(descriptor_, old.st_mode & 07777);
}

int ReplacementFile::write(std::string_view bytes)
{
    return writeAll(descriptor_, bytes);
}

int ReplacementFile::flush()
{
    int error = ::fsync(descriptor_) == 0 ? 0 : errno;
    if (error == 0 && temporary_.empty()) {
        const std::string self = "/proc/self/fd/" + std::to_string(descriptor_);
        error = takeTemporaryName(target_, temporary_, [&](const auto &candidate) {
            return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW);
        });
    }
    const int closed = ::close(descriptor_) == 0 ? 0 : errno;
    descriptor_ = -1;
    return error != 0 ? error : closed;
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
