// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace archive::s3 {

// A file without a name in a folder, which holds a recording while it
// arrives, until it is sent whole; it goes with its descriptor, whatever
// ends the process.
class SpoolFile final
{
public:
    // Throws std::system_error when the folder cannot take one.
    explicit SpoolFile(const std::filesystem::path &folder);
    ~SpoolFile();
    SpoolFile(const SpoolFile &) = delete;
    SpoolFile &operator=(const SpoolFile &) = delete;

    // 0, or the system's error number.
    int append(std::string_view bytes);
    int descriptor() const { return descriptor_; }
    std::uint64_t size() const { return size_; }

private:
    int descriptor_ = -1;
    std::uint64_t size_ = 0;
};

} // namespace archive::s3
