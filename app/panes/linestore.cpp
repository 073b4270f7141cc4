// SPDX-License-Identifier: Apache-2.0
#include "linestore.h"

#include "platform/pagememory.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <system_error>
#include <utility>

namespace {

// One huge page: large enough that a save is a few large writes and a
// chunk's unused end is negligible, small enough that a pane of a few lines
// costs little.
constexpr std::size_t kChunkBytes = std::size_t{2} << 20;
constexpr std::string_view kLineBreak = "\r\n";

} // namespace

LineStore::LineStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

void LineStore::Unmap::operator()(char *bytes) const
{
    platform::unmapPages(bytes, size);
}

std::uint32_t *LineStore::Chunk::slot(std::size_t k) const
{
    return reinterpret_cast<std::uint32_t *>(bytes.get() + capacity) - 1 - k;
}

void LineStore::append(std::string_view line)
{
    const std::size_t size = line.size() + kLineBreak.size();
    const std::size_t room = size + sizeof(std::uint32_t);
    // A line starts in the last chunk if it fits there and its offset fits
    // in 32 bits, which only a line of gigabytes before it could prevent.
    if (chunks_.empty() || chunks_.back().spare() < room ||
        chunks_.back().used > std::numeric_limits<std::uint32_t>::max())
        startChunk(room);
    Chunk &chunk = chunks_.back();
    *chunk.slot(chunk.lines) = static_cast<std::uint32_t>(chunk.used);
    char *end = std::copy(line.begin(), line.end(), chunk.bytes.get() + chunk.used);
    std::copy(kLineBreak.begin(), kLineBreak.end(), end);
    chunk.used += size;
    ++chunk.lines;
    ++lineCount_;
    savedSize_ += size;
}

void LineStore::startChunk(std::size_t minimum)
{
    // A line longer than a chunk gets a larger chunk, in whole huge pages.
    const std::size_t capacity = (minimum + kChunkBytes - 1) / kChunkBytes * kChunkBytes;
    char *inFile = folder_ ? mapFromFile(capacity) : nullptr;
    std::unique_ptr<char, Unmap> bytes(inFile ? inFile : platform::mapPages(capacity),
                                       Unmap{capacity});
    Chunk &chunk = chunks_.emplace_back();
    chunk.bytes = std::move(bytes);
    chunk.capacity = capacity;
    chunk.firstLine = lineCount_;
    chunk.firstByte = savedSize_;
    chunk.inFile = inFile != nullptr;
}

// Each chunk tries the file again, so that the store goes back to it once
// the folder can be used or the disk has room.
char *LineStore::mapFromFile(std::size_t capacity)
{
    try {
        if (!file_)
            file_ = std::make_unique<platform::PageFile>(*folder_);
        return file_->mapPages(capacity);
    } catch (const std::system_error &) {
        fileRefused_ = true;
        return nullptr;
    }
}

void LineStore::clear()
{
    chunks_ = std::deque<Chunk>();
    if (file_)
        file_->clear();
    fileRefused_ = false;
    lineCount_ = 0;
    savedSize_ = 0;
}

std::deque<LineStore::Chunk>::const_iterator LineStore::chunkOf(std::size_t line) const
{
    if (chunks_.back().firstLine <= line)
        return std::prev(chunks_.end());
    const auto after = std::partition_point(chunks_.begin(), chunks_.end(),
                                            [line](const Chunk &c) { return c.firstLine <= line; });
    return std::prev(after);
}

std::string_view LineStore::line(std::size_t index) const
{
    const Chunk &chunk = *chunkOf(index);
    const std::size_t k = index - chunk.firstLine;
    const std::size_t begin = chunk.start(k);
    const std::size_t next = k + 1 < chunk.lines ? chunk.start(k + 1) : chunk.used;
    return {chunk.bytes.get() + begin, next - kLineBreak.size() - begin};
}

std::size_t LineStore::characterCount() const
{
    return lineCount_ == 0 ? 0 : savedSize_ - lineCount_ - 1;
}

std::size_t LineStore::characterOffset(std::size_t line) const
{
    const Chunk &chunk = *chunkOf(line);
    // Every line before this one ends in two bytes but one character.
    return chunk.firstByte + chunk.start(line - chunk.firstLine) - line;
}

std::size_t LineStore::lineAtCharacter(std::size_t offset) const
{
    if (lineCount_ == 0)
        return 0;
    const auto after =
        std::partition_point(std::next(chunks_.begin()), chunks_.end(), [offset](const Chunk &c) {
            return c.firstByte - c.firstLine <= offset;
        });
    const Chunk &chunk = *std::prev(after);
    // The first line k of the chunk (from 1) that starts after the offset;
    // chunk.lines when none does.
    std::size_t low = 1;
    std::size_t high = chunk.lines;
    while (low < high) {
        const std::size_t k = low + (high - low) / 2;
        if (chunk.firstByte + chunk.start(k) - (chunk.firstLine + k) <= offset)
            low = k + 1;
        else
            high = k;
    }
    return chunk.firstLine + low - 1;
}

std::size_t LineStore::allocatedBytes() const
{
    std::size_t bytes = 0;
    for (const Chunk &chunk : chunks_)
        bytes += chunk.capacity;
    return bytes;
}

std::size_t LineStore::memoryBytes() const
{
    std::size_t bytes = 0;
    for (const Chunk &chunk : chunks_)
        bytes += chunk.inFile ? 0 : chunk.capacity;
    return bytes;
}
