// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace calls {

// A recording the store names, or its file, cannot be read: what() is the
// reason, for the user.
class RecordingUnreadable : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A recording of the store opened for reading, its path taken inside the
// recordings' folder without following a link, as checkRecording takes it.
class RecordingReader final
{
public:
    RecordingReader(const std::filesystem::path &recordings, std::string_view path);
    ~RecordingReader();
    RecordingReader(const RecordingReader &) = delete;
    RecordingReader &operator=(const RecordingReader &) = delete;

    // Its size when opened.
    std::uintmax_t size() const { return size_; }
    // Up to `size` bytes from `offset` into `into`: how many, 0 at its end.
    std::size_t read(std::uintmax_t offset, char *into, std::size_t size) const;

private:
    int fd_ = -1;
    std::uintmax_t size_ = 0;
};

} // namespace calls
