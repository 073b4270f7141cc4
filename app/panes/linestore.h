#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>

// The lines of a log pane as Windows-1252 bytes, for the life of the process.
// Lines are stored, each followed by CR LF, from the front of large chunks,
// so that the chunks' fronts are, byte for byte, the saved log; each line's
// offset is stored from the back of its chunk. Appending never moves a stored
// byte and takes no memory but whole chunks.
class LineStore final
{
public:
    void append(std::string_view line);
    // Removes every line and gives back the memory that held them.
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

        // The offset of the chunk's k-th line, kept in the chunk's k-th slot
        // from its back.
        std::uint32_t *slot(std::size_t k) const;
        std::uint32_t start(std::size_t k) const { return *slot(k); }
        std::size_t spare() const { return capacity - used - lines * sizeof(std::uint32_t); }
    };

    void startChunk(std::size_t minimum);
    std::deque<Chunk>::const_iterator chunkOf(std::size_t line) const;

    std::deque<Chunk> chunks_;
    std::size_t lineCount_ = 0;
    std::size_t savedSize_ = 0;
};
