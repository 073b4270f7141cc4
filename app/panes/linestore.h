// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "platform/pagefile.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

// The lines of a log pane as Windows-1252 bytes, for the life of the process.
// Lines are stored, each followed by CR LF, from the front of large chunks,
// so that the chunks' fronts are, byte for byte, the saved log; each line's
// offset is stored from the back of its chunk. Appending never moves a stored
// byte and takes no memory but whole chunks.
//
// The chunks are kept either in the process's memory or in a file that no
// folder lists, whose pages the system writes back and drops as it needs the
// memory: then the lines of a long session do not hold the machine's memory.
class LineStore final
{
public:
    // Chunks in the process's memory.
    LineStore() = default;
    // Chunks in a file of the folder, made at the first line; a chunk the
    // file cannot take (no folder, no permission, no disk space) is kept in
    // memory.
    explicit LineStore(std::filesystem::path folder);

    void append(std::string_view line);
    // Removes every line and gives back the memory and the disk space that
    // held them.
    void clear();

    std::size_t size() const { return lineCount_; }
    bool empty() const { return lineCount_ == 0; }
    // The line's bytes, without its line break; valid until clear().
    std::string_view line(std::size_t index) const;

    // The saved form: every line followed by CR LF, in order, as a few large
    // blocks; the sink is called once per block.
    template <typename Sink> void forEachBlock(Sink &&sink) const
    {
        for (const Chunk &chunk : chunks_)
            sink(std::string_view(chunk.bytes.get(), chunk.used));
    }
    std::size_t savedSize() const { return savedSize_; }

    // Offsets in the text the lines make when joined by one separator
    // character, as a text interface numbers them.
    std::size_t characterCount() const;
    std::size_t characterOffset(std::size_t line) const;
    std::size_t lineAtCharacter(std::size_t offset) const;

    // The bytes the store holds from the system, for memory accounting.
    std::size_t allocatedBytes() const;
    // Those of them in the process's memory.
    std::size_t memoryBytes() const;
    // The disk space of the store's file.
    std::uint64_t diskBytes() const { return file_ ? file_->diskBytes() : 0; }

    // The folder of the store's file; nothing for a store in memory.
    const std::optional<std::filesystem::path> &folder() const { return folder_; }
    // Whether a chunk since the last clear() is in memory because the file
    // could not take it.
    bool fileRefused() const { return fileRefused_; }

private:
    struct Unmap
    {
        std::size_t size;
        void operator()(char *bytes) const;
    };

    struct Chunk
    {
        std::unique_ptr<char, Unmap> bytes;
        std::size_t capacity = 0;
        std::size_t used = 0;
        std::size_t lines = 0;
        std::size_t firstLine = 0;
        std::size_t firstByte = 0;
        bool inFile = false;

        // The offset of the chunk's k-th line, kept in the chunk's k-th slot
        // from its back.
        std::uint32_t *slot(std::size_t k) const;
        std::uint32_t start(std::size_t k) const { return *slot(k); }
        std::size_t spare() const { return capacity - used - lines * sizeof(std::uint32_t); }
    };

    void startChunk(std::size_t minimum);
    char *mapFromFile(std::size_t capacity);
    std::deque<Chunk>::const_iterator chunkOf(std::size_t line) const;

    std::optional<std::filesystem::path> folder_;
    std::unique_ptr<platform::PageFile> file_;
    bool fileRefused_ = false;
    std::deque<Chunk> chunks_;
    std::size_t lineCount_ = 0;
    std::size_t savedSize_ = 0;
};
