// SPDX-License-Identifier: Apache-2.0
#include "pagefile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t kWindowBytes = std::size_t{1} << 30;

[[noreturn]] void fail(int error, const std::string &what)
{
    throw std::system_error(error, std::generic_category(), what);
}

// Space the file could not be given: it goes back to the size it had, as
// the refusal may come after part of the space was taken.
[[noreturn]] void refuse(int file, off_t size, int error)
{
    static_cast<void>(::ftruncate(file, size));
    fail(error, "page file");
}

// XDG base directories must be absolute; anything else is ignored.
std::filesystem::path absoluteVariable(const char *name)
{
    const char *value = std::getenv(name);
    if (!value || *value == '\0' || std::filesystem::path(value).is_relative())
        return {};
    return value;
}

// Made without a name where the file system allows it, else named and
// unlinked at once: either way no file is left behind by a process killed
// while it runs.
int openUnlinked(const std::filesystem::path &folder)
{
#ifdef O_TMPFILE
    const int unnamed = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (unnamed >= 0)
        return unnamed;
#endif
    std::string name = (folder / "e1logger-lines-XXXXXX").string();
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    if (named < 0)
        fail(errno, name);
    if (::unlink(name.c_str()) != 0) {
        const int error = errno;
        ::close(named);
        fail(error, name);
    }
    return named;
}

} // namespace

std::filesystem::path cacheFolder()
{
    if (auto cacheHome = absoluteVariable("XDG_CACHE_HOME"); !cacheHome.empty())
        return cacheHome / "e1logger";
    if (auto home = absoluteVariable("HOME"); !home.empty())
        return home / ".cache" / "e1logger";
    return {};
}

PageFile::PageFile(const std::filesystem::path &folder)
{
    if (folder.empty())
        fail(ENOENT, "no cache folder");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw std::system_error(error, folder.string());
    descriptor_ = openUnlinked(folder);
}

PageFile::~PageFile()
{
    closeWindow();
    ::close(descriptor_);
}

char *PageFile::mapPages(std::size_t size)
{
    const auto offset = static_cast<off_t>(size_);
    if (const int error = ::posix_fallocate(descriptor_, offset, static_cast<off_t>(size)))
        refuse(descriptor_, offset, error);
    if (static_cast<std::size_t>(windowEnd_ - mappedEnd_) < size) {
        closeWindow();
        // The file is mapped a gigabyte at a time, ahead of its end, so that
        // the system keeps it as a few mappings rather than one per call (a
        // process may hold only some 65 000). Only pages below the end are
        // ever touched: a page past it does not exist.
        const std::size_t length = std::max(size, kWindowBytes);
        void *window =
            ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor_, offset);
        if (window == MAP_FAILED)
            refuse(descriptor_, offset, errno);
        mappedEnd_ = static_cast<char *>(window);
        windowEnd_ = mappedEnd_ + length;
    }
    char *bytes = mappedEnd_;
    // Brought in writable at once rather than by a fault per page as lines
    // are written there: appending costs half as much. A system without it
    // faults them in as before.
#ifdef MADV_POPULATE_WRITE
    ::madvise(bytes, size, MADV_POPULATE_WRITE);
#endif
    mappedEnd_ += size;
    size_ += size;
    return bytes;
}

void PageFile::closeWindow()
{
    if (mappedEnd_ != windowEnd_)
        ::munmap(mappedEnd_, static_cast<std::size_t>(windowEnd_ - mappedEnd_));
    mappedEnd_ = windowEnd_ = nullptr;
}

void PageFile::clear()
{
    closeWindow();
    // Shrinking a file of the process's own fails only on a bad descriptor.
    static_cast<void>(::ftruncate(descriptor_, 0));
    size_ = 0;
}

std::uint64_t PageFile::diskBytes() const
{
    struct stat status
    {
    };
    if (::fstat(descriptor_, &status) != 0)
        return 0;
    // st_blocks counts 512-byte units, whatever the file system's block size.
    return static_cast<std::uint64_t>(status.st_blocks) * 512;
}

} // namespace platform
