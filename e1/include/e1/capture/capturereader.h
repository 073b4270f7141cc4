#pragma once

#include "e1/capture/chunk.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace e1 {

struct ReadProblem
{
    enum class Kind {
        NotACapture, // the file does not start with a chunk: nothing is read from it
        Damaged,     // a chunk header that makes no sense; reading resumes at the next magic
        Truncated,   // the file ends inside a chunk; everything before it was read
        Unreadable,  // the system failed to read the file
    };
    Kind kind = Kind::Damaged;
    std::uint64_t offset = 0;
    std::string message; // names the file and the offset
};

// Streams the chunks of one capture file through a fixed buffer, so memory
// does not grow with the file. In follow mode the end of the file is only
// where the writer has got to: a chunk cut short is completed when the file
// grows, and next() may be called again after it returned End.
class CaptureReader final
{
public:
    enum class Result { Chunk, Problem, End };

    // nullptr, with the reason in error, when the file cannot be opened.
    static std::unique_ptr<CaptureReader> open(const std::filesystem::path &path,
                                               std::string &error);
    ~CaptureReader();
    CaptureReader(const CaptureReader &) = delete;
    CaptureReader &operator=(const CaptureReader &) = delete;

    Result next();
    // The chunk after next() returned Chunk, valid until the following call.
    const Chunk &chunk() const { return chunk_; }
    // The problem after next() returned Problem.
    const ReadProblem &problem() const { return problem_; }

    void setFollow(bool follow) { follow_ = follow; }
    // Ends following: a chunk left incomplete is now reported as truncated.
    void stopFollowing() { follow_ = false; }

    const std::filesystem::path &path() const { return path_; }
    // Bytes of the file consumed so far.
    std::uint64_t position() const { return bufferOffset_ + begin_; }

private:
    CaptureReader(std::FILE *file, std::filesystem::path path);

    std::size_t available() const { return end_ - begin_; }
    // Makes count bytes available at begin_ when the file has them.
    bool fill(std::size_t count);
    Result report(ReadProblem::Kind kind, std::uint64_t offset, const std::string &what);
    Result endOfData();
    // Skips to the next chunk magic after a damaged header; false at the end of the data.
    bool resynchronise();
    bool headerIsSound(int length, std::uint8_t endpoint, std::uint64_t seconds,
                       std::uint64_t micros) const;

    std::FILE *file_;
    std::filesystem::path path_;
    std::vector<std::uint8_t> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::uint64_t bufferOffset_ = 0;
    bool follow_ = false;
    bool sawChunk_ = false;
    bool refused_ = false;
    bool readFailed_ = false;
    Chunk chunk_;
    ReadProblem problem_;
};

} // namespace e1
