#include "e1/capture/chunkwriter.h"

#include "e1/capture/chunk.h"

#include <algorithm>
#include <array>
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
    std::FILE *file = std::fopen(path.c_str(), "wb");
    return file ? std::unique_ptr<ChunkWriter>(new ChunkWriter(file)) : nullptr;
}

ChunkWriter::~ChunkWriter()
{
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
    return std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
}

bool ChunkWriter::flush()
{
    return file_ && std::fflush(file_) == 0;
}

bool ChunkWriter::truncate(std::uint64_t size)
{
    if (!file_ || std::fflush(file_) != 0)
        return false;
    size_ = std::min(size, size_);
    return ftruncate(fileno(file_), static_cast<off_t>(size_)) == 0 &&
           std::fseek(file_, 0, SEEK_END) == 0;
}

bool ChunkWriter::close()
{
    if (!file_)
        return true;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return closed;
}

} // namespace e1
