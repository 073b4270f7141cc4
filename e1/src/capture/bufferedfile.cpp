// SPDX-License-Identifier: Apache-2.0
#include "capture/bufferedfile.h"

#include <cerrno>
#include <cstring>

namespace e1 {

namespace {
constexpr std::size_t kBufferBytes = 1 << 18;
} // namespace

std::unique_ptr<BufferedFile> BufferedFile::open(const std::filesystem::path &path,
                                                 std::string &error, std::uint64_t from)
{
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file || (from > 0 && ::fseeko(file, static_cast<off_t>(from), SEEK_SET) != 0)) {
        error = path.string() + ": " + std::strerror(errno);
        if (file)
            std::fclose(file);
        return nullptr;
    }
    return std::unique_ptr<BufferedFile>(new BufferedFile(file, path, from));
}

BufferedFile::BufferedFile(std::FILE *file, std::filesystem::path path, std::uint64_t from)
    : file_(file), path_(std::move(path)), buffer_(kBufferBytes), bufferOffset_(from)
{
}

BufferedFile::~BufferedFile()
{
    std::fclose(file_);
}

std::optional<FileStatus> BufferedFile::status() const
{
    return FileStatus::of(fileno(file_));
}

std::span<const std::uint8_t> BufferedFile::available() const
{
    return std::span<const std::uint8_t>(buffer_).subspan(begin_, end_ - begin_);
}

bool BufferedFile::fill(std::size_t count)
{
    if (end_ - begin_ >= count)
        return true;
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        bufferOffset_ += begin_;
        end_ -= begin_;
        begin_ = 0;
    }
    // A file being written grows after we met its end once.
    std::clearerr(file_);
    while (end_ < count) {
        const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
        if (got == 0) {
            readFailed_ = std::ferror(file_) != 0;
            return false;
        }
        end_ += got;
    }
    return true;
}

} // namespace e1
