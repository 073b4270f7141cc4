// SPDX-License-Identifier: Apache-2.0
#include "recordingfile.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace calls::detail {

Descriptor::~Descriptor()
{
    // A negative fd_ means none is held, as after a move or release().
    if (fd_ >= 0)
        ::close(fd_);
}

// The source is left with -1, so the descriptor is closed once, by its new owner.
Descriptor::Descriptor(Descriptor &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Descriptor &Descriptor::operator=(Descriptor &&other) noexcept
{
    // Without this test, a move onto itself would close the descriptor it is to keep.
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

namespace {
// The names of a relative path, or none when it is not one that stays below
// its root: absolute, empty, with a ".." or ending in a folder.
std::vector<std::string> namesBelowRoot(std::string_view relative)
{
    std::vector<std::string> names;
    if (relative.empty() || relative.front() == '/' || relative.back() == '/')
        return {};
    std::size_t start = 0;
    while (start <= relative.size()) {
        // The last name has no slash after it: min turns npos into the size, and start then passes
        // the end and stops the loop. "a//./b.wav" gives a and b.wav, while "a/../b.wav" gives
        // nothing.
        const std::size_t slash = std::min(relative.find('/', start), relative.size());
        const std::string_view name = relative.substr(start, slash - start);
        if (name == "..")
            return {};
        if (!name.empty() && name != ".")
            names.emplace_back(name);
        start = slash + 1;
    }
    return names;
}
} // namespace

RecordingFile::RecordingFile(const std::filesystem::path &root, std::string_view relative)
{
    names_ = namesBelowRoot(relative);
    if (names_.empty()) {
        refuse("not a path inside the recordings' folder");
        return;
    }
    Descriptor rootFolder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!rootFolder) {
        state_ = errno == ENOENT ? State::Missing : State::Failed;
        problem_ = root.string() + ": " + std::strerror(errno);
        return;
    }
    folders_.push_back(std::move(rootFolder));
    // Opens all names but the last: for a/b/c.wav the root, a and b. Each is opened from the
    // descriptor before it, and they stay open, so later calls act on these same folders even if a
    // path is renamed meanwhile.
    for (std::size_t i = 0; i + 1 < names_.size(); ++i) {
        folders_.emplace_back(::openat(folders_.back().get(), names_[i].c_str(),
                                       O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (folders_.back())
            continue;
        // Drops the failed entry, so folders_ holds open folders only, as removeEmptyFolders
        // needs. It has nothing to close, so errno is still that of openat.
        folders_.pop_back();
        // With O_NOFOLLOW and O_DIRECTORY together, a link may show up as ELOOP or as ENOTDIR, so
        // both are refused.
        if (errno == ENOENT) {
            state_ = State::Missing;
        } else if (errno == ELOOP || errno == ENOTDIR) {
            refuse("its folder " + names_[i] + " is a link or not a folder");
        } else {
            state_ = State::Failed;
            problem_ = std::strerror(errno);
        }
        return;
    }
    struct stat status
    {
    };
    // Looks at the name itself and not at a link's target, so a link is seen and refused. For a
    // regular file state_ keeps its initial Regular.
    if (::fstatat(folder(), name().c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        state_ = errno == ENOENT ? State::Missing : State::Failed;
        problem_ = std::strerror(errno);
    } else if (!S_ISREG(status.st_mode)) {
        refuse(S_ISLNK(status.st_mode) ? "a link" : "not a regular file");
    } else {
        size_ = static_cast<std::uintmax_t>(status.st_size);
    }
}

void RecordingFile::refuse(std::string problem)
{
    state_ = State::Refused;
    problem_ = std::move(problem);
}

Descriptor RecordingFile::openForReading() const
{
    // For a Regular file only, since folder() needs an open folder. O_NOFOLLOW is given again
    // because the name may have become a link since the constructor looked at it.
    return Descriptor(::openat(folder(), name().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
}

int RecordingFile::remove() const
{
    return ::unlinkat(folder(), name().c_str(), 0) == 0 ? 0 : errno;
}

void RecordingFile::removeEmptyFolders() const
{
    // As far as the walk went, so that the empty folders of a missing file go
    // too. folders_[depth - 1] is names_[depth - 2] in folders_[depth - 2].
    for (std::size_t depth = folders_.size(); depth > 1; --depth) {
        // AT_REMOVEDIR fails on a folder that still holds something, and then its parents can't be
        // empty either. For a/b/c.wav, depth 3 removes b from a and depth 2 removes a from the
        // root, where the loop ends.
        if (::unlinkat(folders_[depth - 2].get(), names_[depth - 2].c_str(), AT_REMOVEDIR) != 0)
            return;
    }
}

} // namespace calls::detail
