// SPDX-License-Identifier: Apache-2.0
#include "capture/chunkwriter.h"

#include "capture/chunk.h"

#include "outputfile/newfile.h"
#include "outputfile/replacementfile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace e1 {

namespace {
template <typename T> void putLittleEndian(std::uint8_t *to, T value)
{
    for (std::size_t i = 0; i < sizeof(T); ++i)
        to[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
}
} // namespace

std::unique_ptr<ChunkWriter> ChunkWriter::create(const std::filesystem::path &path)
{
    std::FILE *file = outputfile::createNewStream(path);
    return file ? std::unique_ptr<ChunkWriter>(new ChunkWriter(file, path, nullptr)) : nullptr;
}

std::unique_ptr<ChunkWriter> ChunkWriter::replace(const std::filesystem::path &path)
{
    auto replacement = std::make_unique<outputfile::ReplacementFile>(path);
    if (const int error = replacement->open()) {
        errno = error;
        return nullptr;
    }
    // The stream has a descriptor of its own, so that closing it leaves the
    // replacement's to be synced and closed before the rename.
    const int descriptor = ::dup(replacement->descriptor());
    std::FILE *file = descriptor < 0 ? nullptr : ::fdopen(descriptor, "wb");
    if (!file) {
        const int error = errno;
        if (descriptor >= 0)
            ::close(descriptor);
        replacement.reset();
        errno = error;
        return nullptr;
    }
    return std::unique_ptr<ChunkWriter>(new ChunkWriter(file, path, std::move(replacement)));
}

ChunkWriter::ChunkWriter(std::FILE *file, std::filesystem::path path,
                         std::unique_ptr<outputfile::ReplacementFile> replacement)
    : file_(file), path_(std::move(path)), replacement_(std::move(replacement))
{
}

ChunkWriter::~ChunkWriter()
{
    if (replacement_) {
        // A replacement never closed is abandoned: its temporary file goes
        // with it, and whatever had the name stays.
        std::fclose(file_);
        return;
    }
    close();
}

bool ChunkWriter::writeHeader(CaptureTime time, std::uint8_t endpoint, std::int16_t length)
{
    std::array<std::uint8_t, capture::kHeaderBytes> header{};
    putLittleEndian(header.data(), capture::kMagic);
    putLittleEndian(header.data() + 4, static_cast<std::uint64_t>(time / calls::kMicrosPerSecond));
    putLittleEndian(header.data() + 12, static_cast<std::uint64_t>(time % calls::kMicrosPerSecond));
    putLittleEndian(header.data() + 20, static_cast<std::uint16_t>(length));
    header[22] = endpoint;
    return writeRaw(header);
}

bool ChunkWriter::writeFrames(CaptureTime time, std::uint8_t endpoint, int position,
                              std::span<const std::uint8_t> frames)
{
    const std::array<std::uint8_t, capture::kPayloadHeaderBytes> payloadHeader{
        static_cast<std::uint8_t>(position & 0x1F), 0, 0, 0};
    const auto length = static_cast<std::int16_t>(capture::kPayloadHeaderBytes + frames.size());
    return writeHeader(time, endpoint, length) && writeRaw(payloadHeader) && writeRaw(frames);
}

bool ChunkWriter::writeUsbError(CaptureTime time, std::uint8_t endpoint)
{
    return writeHeader(time, endpoint, -1);
}

bool ChunkWriter::writeRaw(std::span<const std::uint8_t> bytes)
{
    if (!file_)
        return false;
    if (bytes.empty())
        return true;
    size_ += bytes.size();
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
        return failed();
    return true;
}

bool ChunkWriter::flush()
{
    if (!file_)
        return false;
    if (std::fflush(file_) != 0)
        return failed();
    return true;
}

bool ChunkWriter::truncate(std::uint64_t size)
{
    if (!file_)
        return false;
    if (std::fflush(file_) != 0)
        return failed();
    size_ = std::min(size, size_);
    if (ftruncate(fileno(file_), static_cast<off_t>(size_)) != 0 ||
        std::fseek(file_, 0, SEEK_END) != 0)
        return failed();
    return true;
}

bool ChunkWriter::close()
{
    if (!file_)
        return true;
    bool closed = std::fclose(file_) == 0;
    if (!closed)
        failed();
    file_ = nullptr;
    if (closed && replacement_) {
        error_ = replacement_->flush();
        if (error_ == 0)
            error_ = replacement_->commit();
        closed = error_ == 0;
    }
    replacement_.reset();
    return closed;
}

bool ChunkWriter::failed()
{
    error_ = errno;
    return false;
}

std::string ChunkWriter::failure() const
{
    return "cannot write " + path_.string() + ": " + std::strerror(error_);
}

} // namespace e1
