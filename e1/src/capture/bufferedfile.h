// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "capture/filestatus.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace e1 {

// A capture file read through a fixed buffer, so that memory does not grow
// with the file: a reader fills the buffer as far as it needs and consumes
// bytes from its front. A fill that met the end of the file reads again the
// next time, so a file being written is read as it grows.
class BufferedFile final
{
public:
    // nullptr, with the reason in error, when the file cannot be opened.
    // It is read from `from` on, which position() counts from.
    static std::unique_ptr<BufferedFile> open(const std::filesystem::path &path, std::string &error,
                                              std::uint64_t from = 0);
    ~BufferedFile();
    BufferedFile(const BufferedFile &) = delete;
    BufferedFile &operator=(const BufferedFile &) = delete;

    // Makes count bytes available when the file has them; false, with fewer
    // available, when it does not (yet).
    bool fill(std::size_t count);
    std::span<const std::uint8_t> available() const;
    void consume(std::size_t count) { begin_ += count; }

    // Whether the last fill that came short stopped at a read error.
    bool readFailed() const { return readFailed_; }
    const std::filesystem::path &path() const { return path_; }
    // Bytes of the file consumed so far.
    std::uint64_t position() const { return bufferOffset_ + begin_; }
    // The file open, whatever its path names now.
    std::optional<FileStatus> status() const;

private:
    BufferedFile(std::FILE *file, std::filesystem::path path, std::uint64_t from);

    std::FILE *file_;
    std::filesystem::path path_;
    std::vector<std::uint8_t> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::uint64_t bufferOffset_ = 0;
    bool readFailed_ = false;
};

} // namespace e1
