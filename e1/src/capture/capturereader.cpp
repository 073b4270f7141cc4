#include "e1/capture/capturereader.h"

#include <algorithm>
#include <cstring>

namespace e1 {

namespace {
constexpr std::size_t kBufferBytes = 1 << 18;
// Far beyond any real clock, and keeps microseconds within 64 bits.
constexpr std::uint64_t kLatestSecond = std::uint64_t{1} << 40;
constexpr std::uint8_t kMagicBytes[4] = {0x0D, 0x60, 0x15, 0xE1};

template <typename T> T readLittleEndian(const std::uint8_t *bytes)
{
    T value = 0;
    for (std::size_t i = sizeof(T); i-- > 0;)
        value = static_cast<T>((value << 8) | bytes[i]);
    return value;
}
} // namespace

std::unique_ptr<CaptureReader> CaptureReader::open(const std::filesystem::path &path,
                                                   std::string &error)
{
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = path.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<CaptureReader>(new CaptureReader(file, path));
}

CaptureReader::CaptureReader(std::FILE *file, std::filesystem::path path)
    : file_(file), path_(std::move(path)), buffer_(kBufferBytes)
{
}

CaptureReader::~CaptureReader()
{
    std::fclose(file_);
}

bool CaptureReader::fill(std::size_t count)
{
    if (available() >= count)
        return true;
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, available());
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

CaptureReader::Result CaptureReader::report(ReadProblem::Kind kind, std::uint64_t offset,
                                            const std::string &what)
{
    problem_ = {kind, offset,
                path_.string() + ": " + what + " at offset " + std::to_string(offset)};
    return Result::Problem;
}

CaptureReader::Result CaptureReader::endOfData()
{
    if (readFailed_) {
        readFailed_ = false;
        refused_ = true;
        return report(ReadProblem::Kind::Unreadable, position(), "read error");
    }
    if (!sawChunk_ && !follow_) {
        refused_ = true;
        return report(ReadProblem::Kind::NotACapture, 0,
                      available() == 0 ? "not an e1-tracer capture (empty)"
                                       : "not an e1-tracer capture (too short)");
    }
    if (available() == 0)
        return Result::End;
    if (follow_)
        return Result::End;
    const std::uint64_t offset = position();
    begin_ = end_;
    return report(ReadProblem::Kind::Truncated, offset, "capture ends inside a chunk");
}

bool CaptureReader::headerIsSound(int length, std::uint8_t endpoint, std::uint64_t seconds,
                                  std::uint64_t micros) const
{
    if (seconds > kLatestSecond)
        return false;
    if (endpoint != capture::kEndpointA && endpoint != capture::kEndpointB)
        return false;
    if (micros >= static_cast<std::uint64_t>(calls::kMicrosPerSecond))
        return false;
    if (length > capture::kMaxPayloadBytes)
        return false;
    return length <= capture::kPayloadHeaderBytes ||
           (length - capture::kPayloadHeaderBytes) % kFrameBytes == 0;
}

bool CaptureReader::resynchronise()
{
    ++begin_;
    for (;;) {
        const auto from = buffer_.begin() + static_cast<std::ptrdiff_t>(begin_);
        const auto to = buffer_.begin() + static_cast<std::ptrdiff_t>(end_);
        const auto found = std::search(from, to, std::begin(kMagicBytes), std::end(kMagicBytes));
        if (found != to) {
            begin_ = static_cast<std::size_t>(found - buffer_.begin());
            return true;
        }
        // Keep a possible magic cut by the end of the buffer.
        begin_ = std::max(begin_, end_ - std::min<std::size_t>(end_, sizeof kMagicBytes - 1));
        if (!fill(available() + 1)) {
            if (!follow_)
                begin_ = end_;
            return false;
        }
    }
}

CaptureReader::Result CaptureReader::next()
{
    if (refused_)
        return Result::End;
    if (!fill(capture::kHeaderBytes))
        return endOfData();

    const std::uint8_t *header = buffer_.data() + begin_;
    const auto magic = readLittleEndian<std::uint32_t>(header);
    const auto seconds = readLittleEndian<std::uint64_t>(header + 4);
    const auto micros = readLittleEndian<std::uint64_t>(header + 12);
    const auto length = static_cast<std::int16_t>(readLittleEndian<std::uint16_t>(header + 20));
    const std::uint8_t endpoint = header[22];
    const std::uint64_t offset = position();

    if (magic != capture::kMagic || !headerIsSound(length, endpoint, seconds, micros)) {
        if (!sawChunk_) {
            refused_ = true;
            return report(ReadProblem::Kind::NotACapture, offset,
                          "not an e1-tracer capture (no chunk header)");
        }
        resynchronise();
        return report(ReadProblem::Kind::Damaged, offset, "damaged chunk");
    }

    const std::size_t payload = length > 0 ? static_cast<std::size_t>(length) : 0;
    if (!fill(capture::kHeaderBytes + payload))
        return endOfData();

    const std::uint8_t *body = buffer_.data() + begin_ + capture::kHeaderBytes;
    chunk_.time =
        calls::seconds(static_cast<CaptureTime>(seconds)) + static_cast<CaptureTime>(micros);
    chunk_.endpoint = endpoint;
    chunk_.length = length;
    chunk_.offset = offset;
    chunk_.firstFramePosition = payload >= capture::kPayloadHeaderBytes ? body[0] & 0x1F : 0;
    chunk_.frames = payload > capture::kPayloadHeaderBytes
                        ? std::span<const std::uint8_t>(body + capture::kPayloadHeaderBytes,
                                                        payload - capture::kPayloadHeaderBytes)
                        : std::span<const std::uint8_t>();
    begin_ += capture::kHeaderBytes + payload;
    sawChunk_ = true;
    return Result::Chunk;
}

} // namespace e1
