#include "linestore.h"

#include <sys/mman.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <new>
#include <utility>

namespace {

// One huge page: large enough that a save is a few large writes and a
// chunk's unused end is negligible, small enough that a pane of a few lines
// costs little.
constexpr std::size_t kChunkBytes = std::size_t{2} << 20;
constexpr std::string_view kLineBreak = "\r\n";

// Chunks are mapped straight from the system, as huge pages where it offers
// them: filling fresh memory then costs one page fault per chunk rather than
// one per 4 KiB, and clearing a pane gives its memory back at once.
char *mapChunk(std::size_t size)
{
    void *bytes = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (bytes == MAP_FAILED)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    madvise(bytes, size, MADV_HUGEPAGE);
#endif
    return static_cast<char *>(bytes);
}

} // namespace

void LineStore::Unmap::operator()(char *bytes) const
{
    munmap(bytes, size);
}

void LineStore::append(std::string_view line)
{
    const std::size_t size = line.size() + kLineBreak.size();
    // A line starts in the last chunk if it fits there and its offset fits
    // in 32 bits, which only a line of gigabytes before it could prevent.
    if (m_chunks.empty() || m_chunks.back().capacity - m_chunks.back().used < size ||
        m_chunks.back().used > std::numeric_limits<std::uint32_t>::max())
        startChunk(size);
    Chunk &chunk = m_chunks.back();
    chunk.starts.push_back(static_cast<std::uint32_t>(chunk.used));
    char *end = std::copy(line.begin(), line.end(), chunk.bytes.get() + chunk.used);
    std::copy(kLineBreak.begin(), kLineBreak.end(), end);
    chunk.used += size;
    ++m_lineCount;
    m_savedSize += size;
}

void LineStore::startChunk(std::size_t minimum)
{
    std::size_t expectedLines = 0;
    if (!m_chunks.empty()) {
        // The full chunk's offsets are final: give back their spare room.
        m_chunks.back().starts.shrink_to_fit();
        expectedLines = m_chunks.back().starts.size();
    }
    // A line longer than a chunk gets a larger chunk, in whole huge pages.
    const std::size_t capacity = (minimum + kChunkBytes - 1) / kChunkBytes * kChunkBytes;
    std::unique_ptr<char, Unmap> bytes(mapChunk(capacity), Unmap{capacity});
    Chunk &chunk = m_chunks.emplace_back();
    chunk.bytes = std::move(bytes);
    chunk.capacity = capacity;
    chunk.firstLine = m_lineCount;
    chunk.firstByte = m_savedSize;
    chunk.starts.reserve(expectedLines);
}

void LineStore::clear()
{
    m_chunks = std::deque<Chunk>();
    m_lineCount = 0;
    m_savedSize = 0;
}

std::deque<LineStore::Chunk>::const_iterator LineStore::chunkOf(std::size_t line) const
{
    if (m_chunks.back().firstLine <= line)
        return std::prev(m_chunks.end());
    const auto after = std::partition_point(m_chunks.begin(), m_chunks.end(),
                                            [line](const Chunk &c) { return c.firstLine <= line; });
    return std::prev(after);
}

std::string_view LineStore::line(std::size_t index) const
{
    const Chunk &chunk = *chunkOf(index);
    const std::size_t k = index - chunk.firstLine;
    const std::size_t begin = chunk.starts[k];
    const std::size_t next = k + 1 < chunk.starts.size() ? chunk.starts[k + 1] : chunk.used;
    return {chunk.bytes.get() + begin, next - kLineBreak.size() - begin};
}

std::size_t LineStore::characterCount() const
{
    return m_lineCount == 0 ? 0 : m_savedSize - m_lineCount - 1;
}

std::size_t LineStore::characterOffset(std::size_t line) const
{
    const Chunk &chunk = *chunkOf(line);
    // Every line before this one ends in two bytes but one character.
    return chunk.firstByte + chunk.starts[line - chunk.firstLine] - line;
}

std::size_t LineStore::lineAtCharacter(std::size_t offset) const
{
    if (m_lineCount == 0)
        return 0;
    const auto after =
        std::partition_point(std::next(m_chunks.begin()), m_chunks.end(), [offset](const Chunk &c) {
            return c.firstByte - c.firstLine <= offset;
        });
    const Chunk &chunk = *std::prev(after);
    const std::uint32_t *first = chunk.starts.data();
    const std::uint32_t *found = std::partition_point(
        first + 1, first + chunk.starts.size(), [&](const std::uint32_t &start) {
            const std::size_t line = chunk.firstLine + static_cast<std::size_t>(&start - first);
            return chunk.firstByte + start - line <= offset;
        });
    return chunk.firstLine + static_cast<std::size_t>(found - first) - 1;
}

std::size_t LineStore::allocatedBytes() const
{
    std::size_t bytes = 0;
    for (const Chunk &chunk : m_chunks)
        bytes += chunk.capacity + chunk.starts.capacity() * sizeof(std::uint32_t);
    return bytes;
}
