// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace e1 {

// A file as the system tells of it: which one it is, and how long it is.
struct FileStatus
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;

    // The file a path names now; nothing when it names none.
    static std::optional<FileStatus> of(const std::filesystem::path &path);
    // The file open on a descriptor.
    static std::optional<FileStatus> of(int descriptor);

    bool sameFile(const FileStatus &other) const
    {
        return device == other.device && inode == other.inode;
    }
};

} // namespace e1
