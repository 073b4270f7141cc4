// SPDX-License-Identifier: Apache-2.0
#include "capture/filestatus.h"

#include <sys/stat.h>

namespace e1 {

namespace {
FileStatus statusOf(const struct stat &info)
{
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::uint64_t>(info.st_size)};
}
} // namespace

std::optional<FileStatus> FileStatus::of(const std::filesystem::path &path)
{
    struct stat info = {};
    if (stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return statusOf(info);
}

std::optional<FileStatus> FileStatus::of(int descriptor)
{
    struct stat info = {};
    if (fstat(descriptor, &info) != 0)
        return std::nullopt;
    return statusOf(info);
}

} // namespace e1
