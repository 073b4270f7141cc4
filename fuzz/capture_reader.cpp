// The capture decoder on arbitrary bytes as a capture file: every chunk and
// problem the reader finds goes through the trunk decoder, with each call's
// audio, as e1decode and the capture boards do. It must end without a crash,
// a sanitizer's report, a hang or a leak.
#include "e1/capture/capturereader.h"
#include "e1/decoder/trunkdecoder.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The reader reads files: the input becomes an anonymous file in memory.
class MemoryFile final
{
public:
    MemoryFile(const std::uint8_t *data, std::size_t size) : fd_(memfd_create("capture", 0))
    {
        for (std::size_t written = 0; fd_ >= 0 && written < size;) {
            const ssize_t step = ::write(fd_, data + written, size - written);
            if (step <= 0)
                break;
            written += static_cast<std::size_t>(step);
        }
    }
    ~MemoryFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;

    std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

private:
    int fd_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const MemoryFile file(data, size);
    std::string error;
    const auto reader = e1::CaptureReader::open(file.path(), error);
    if (!reader)
        return 0;
    e1::DecoderOptions options;
    options.audio = true;
    e1::DecoderSink sink;
    e1::TrunkDecoder decoder(options, sink);
    for (;;) {
        const auto result = reader->next();
        if (result == e1::CaptureReader::Result::End)
            break;
        if (result == e1::CaptureReader::Result::Problem)
            decoder.problem(reader->problem());
        else
            decoder.chunk(reader->chunk());
    }
    decoder.finish();
    return 0;
}
