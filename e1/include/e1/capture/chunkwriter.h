#pragma once

#include "e1/types.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>

namespace e1 {

// Writes chunks in the e1-tracer format, as the tracer's recorder does.
class ChunkWriter final
{
public:
    // nullptr when the file cannot be created.
    static std::unique_ptr<ChunkWriter> create(const std::filesystem::path &path);
    ~ChunkWriter();
    ChunkWriter(const ChunkWriter &) = delete;
    ChunkWriter &operator=(const ChunkWriter &) = delete;

    // frames: whole 32-byte frames; position: the first frame's place in its multiframe.
    bool writeFrames(CaptureTime time, std::uint8_t endpoint, int position,
                     std::span<const std::uint8_t> frames);
    bool writeUsbError(CaptureTime time, std::uint8_t endpoint);
    // Any bytes, for damaged files.
    bool writeRaw(std::span<const std::uint8_t> bytes);
    // Hands what is written so far to the file.
    bool flush();
    // Cuts the file to its first size bytes.
    bool truncate(std::uint64_t size);
    bool close();

    std::uint64_t size() const { return size_; }

private:
    explicit ChunkWriter(std::FILE *file) : file_(file) {}
    bool writeHeader(CaptureTime time, std::uint8_t endpoint, std::int16_t length);

    std::FILE *file_;
    std::uint64_t size_ = 0;
};

} // namespace e1
