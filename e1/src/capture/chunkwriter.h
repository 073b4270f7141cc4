// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/types.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace outputfile {
class ReplacementFile;
}

namespace e1 {

// Writes chunks in the e1-tracer format, as the tracer's recorder does.
class ChunkWriter final
{
public:
    // A new file: nullptr, with errno telling why, when it cannot be
    // created or anything already has the name (EEXIST: a file, a folder, a
    // symbolic link, even one that leads nowhere; nothing is written
    // through a link).
    static std::unique_ptr<ChunkWriter> create(const std::filesystem::path &path);
    // A file written beside path that takes its place once close() has
    // written it whole; until then whatever has the name stays as it was,
    // and a writer destroyed before leaves nothing behind. nullptr, with
    // errno, when it cannot be created.
    static std::unique_ptr<ChunkWriter> replace(const std::filesystem::path &path);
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
    // The last write, flush or close that failed, naming the file:
    // "cannot write PATH: reason".
    std::string failure() const;

private:
    ChunkWriter(std::FILE *file, std::filesystem::path path,
                std::unique_ptr<outputfile::ReplacementFile> replacement);
    bool writeHeader(CaptureTime time, std::uint8_t endpoint, std::int16_t length);
    // Notes errno as the reason; false.
    bool failed();

    std::FILE *file_;
    std::filesystem::path path_;
    // The file that takes the target's place at close(), when replacing.
    std::unique_ptr<outputfile::ReplacementFile> replacement_;
    std::uint64_t size_ = 0;
    int error_ = 0;
};

} // namespace e1
