// SPDX-License-Identifier: Apache-2.0
#include "capture/tracerreader.h"

#include <algorithm>

namespace e1 {

namespace {
// Far beyond any real clock, and keeps microseconds within 64 bits.
constexpr std::uint64_t kLatestSecond = std::uint64_t{1} << 40;
// What a chunk of a USB error tells.
constexpr std::string_view kUsbError = "USB error: the tracer lost data";

template <typename T> T readLittleEndian(const std::uint8_t *bytes)
{
    T value = 0;
    for (std::size_t i = sizeof(T); i-- > 0;)
        value = static_cast<T>((value << 8) | bytes[i]);
    return value;
}
} // namespace

std::unique_ptr<TracerReader> TracerReader::open(const std::filesystem::path &path,
                                                 std::string &error, const ReaderSettings &settings)
{
    auto file = BufferedFile::open(path, error);
    if (!file)
        return nullptr;
    return std::make_unique<TracerReader>(std::move(file), settings);
}

TracerReader::TracerReader(std::unique_ptr<BufferedFile> file, const ReaderSettings &settings)
    : file_(std::move(file)), networkEndpoint_(settings.tracerNetworkEndpoint)
{
}

FrameSource::Result TracerReader::report(ReadProblem::Kind kind, std::uint64_t offset,
                                         const std::string &what)
{
    problem_ = ReadProblem::at(kind, file_->path(), offset, what);
    problem_.format = kFormat;
    return Result::Problem;
}

FrameSource::Result TracerReader::refuse(std::uint64_t offset, const std::string &why)
{
    refused_ = true;
    return report(ReadProblem::Kind::NotACapture, offset,
                  "not an " + std::string(kFormat) + " capture (" + why + ")");
}

FrameSource::Result TracerReader::endOfData()
{
    if (file_->readFailed()) {
        refused_ = true;
        return report(ReadProblem::Kind::Unreadable, position(), "read error");
    }
    const std::size_t left = file_->available().size();
    if (!sawChunk_ && !follow_)
        return refuse(0, left == 0 ? "empty" : "too short");
    if (left == 0 || follow_)
        return Result::End;
    const std::uint64_t offset = position();
    file_->consume(left);
    return report(ReadProblem::Kind::Truncated, offset, "capture ends inside a chunk");
}

bool TracerReader::headerIsSound(int length, std::uint8_t endpoint, std::uint64_t seconds,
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

bool TracerReader::resynchronise()
{
    file_->consume(1);
    for (;;) {
        const auto bytes = file_->available();
        const auto found = std::search(bytes.begin(), bytes.end(), capture::kMagicBytes.begin(),
                                       capture::kMagicBytes.end());
        if (found != bytes.end()) {
            file_->consume(static_cast<std::size_t>(found - bytes.begin()));
            return true;
        }
        // Keep a possible magic cut by the end of the buffer.
        file_->consume(bytes.size() - std::min(bytes.size(), capture::kMagicBytes.size() - 1));
        if (!file_->fill(file_->available().size() + 1)) {
            if (!follow_)
                file_->consume(file_->available().size());
            return false;
        }
    }
}

FrameSource::Result TracerReader::next()
{
    if (refused_)
        return Result::End;
    if (!file_->fill(capture::kHeaderBytes))
        return endOfData();

    const std::uint8_t *header = file_->available().data();
    const auto magic = readLittleEndian<std::uint32_t>(header);
    const auto seconds = readLittleEndian<std::uint64_t>(header + 4);
    const auto micros = readLittleEndian<std::uint64_t>(header + 12);
    const auto length = static_cast<std::int16_t>(readLittleEndian<std::uint16_t>(header + 20));
    const std::uint8_t endpoint = header[22];
    const std::uint64_t offset = position();

    if (magic != capture::kMagic || !headerIsSound(length, endpoint, seconds, micros)) {
        if (!sawChunk_)
            return refuse(offset, "no chunk header");
        resynchronise();
        return report(ReadProblem::Kind::Damaged, offset, "damaged chunk");
    }

    const std::size_t payload = length > 0 ? static_cast<std::size_t>(length) : 0;
    if (!file_->fill(capture::kHeaderBytes + payload))
        return endOfData();

    const std::uint8_t *body = file_->available().data() + capture::kHeaderBytes;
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
    file_->consume(capture::kHeaderBytes + payload);
    sawChunk_ = true;
    const Side side = chunk_.endpoint == networkEndpoint_ ? Side::Network : Side::Pbx;
    if (chunk_.usbError()) {
        block_ = {chunk_.time, side, {}, offset, FrameBlock::Framing::Line, kUsbError};
        return Result::Gap;
    }
    block_ = {chunk_.time, side, chunk_.frames, offset, FrameBlock::Framing::Line, {}};
    return Result::Frames;
}

} // namespace e1
