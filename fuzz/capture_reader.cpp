// SPDX-License-Identifier: Apache-2.0
// The capture decoder on arbitrary bytes as a capture file: the table of
// formats picks a reader, and every block, gap and problem it finds goes
// through the trunk decoder, with each call's audio, as e1decode and the
// capture boards do. It must end without a crash, a sanitizer's report, a
// hang or a leak.
#include "e1/decoder/capturedecoder.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Readers read files: the input becomes an anonymous file in memory.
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
    e1::DecoderOptions options;
    options.audio = true;
    e1::DecoderSink sink;
    std::string error;
    const auto capture = e1::CaptureDecoder::open(file.path(), options, sink, error);
    if (!capture)
        return 0;
    capture->decode();
    capture->finish();
    return 0;
}
