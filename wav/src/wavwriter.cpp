// SPDX-License-Identifier: Apache-2.0
#include "wav/wavwriter.h"

#include "wav/g711.h"

#include "outputfile/newfile.h"
#include "outputfile/writeall.h"

#include <array>
#include <cerrno>
#include <limits>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace wav {

namespace {
// WAVE format tags.
constexpr std::uint16_t kTagPcm = 1;
constexpr std::uint16_t kTagALaw = 6;
constexpr std::uint16_t kTagMuLaw = 7;

// 12 bytes of RIFF head, 24 of format chunk and 8 of data chunk head. The companded header has 2
// more format bytes and a 12-byte fact chunk, which makes 58. Both must match what headerBytes
// emits, since the RIFF size is worked out from them.
constexpr std::uint32_t kPcmHeaderSize = 44;
// G.711 needs the extended format chunk and a fact chunk with the sample count.
constexpr std::uint32_t kCompandedHeaderSize = 58;
// How much of the samples waits to be written between header updates.
constexpr std::size_t kPendingBytes = 64 * 1024;

// Collects header fields in file order, with numbers stored low byte first whatever the machine's
// own byte order.
class HeaderBytes
{
public:
    void text(std::string_view fourCc)
    {
        bytes_.insert(bytes_.end(), fourCc.begin(), fourCc.end());
    }
    void u16(std::uint16_t value)
    {
        bytes_.push_back(static_cast<unsigned char>(value & 0xFF));
        bytes_.push_back(static_cast<unsigned char>(value >> 8));
    }
    void u32(std::uint32_t value)
    {
        u16(static_cast<std::uint16_t>(value & 0xFFFF));
        u16(static_cast<std::uint16_t>(value >> 16));
    }
    const std::vector<unsigned char> &bytes() const { return bytes_; }

private:
    std::vector<unsigned char> bytes_;
};

std::uint32_t headerSizeOf(int format)
{
    return format == format::Pcm16 ? kPcmHeaderSize : kCompandedHeaderSize;
}

// The count is per channel, so it is multiplied by the channels and the sample width. The
// narrowing to 32 bits loses nothing as long as append's size limit holds.
std::uint32_t dataBytesOf(int format, int channels, std::uint64_t samples)
{
    return static_cast<std::uint32_t>(samples * static_cast<std::uint64_t>(channels) *
                                      (format == format::Pcm16 ? 2 : 1));
}

// Builds the whole header for a given sample count, so create and writeHeader share one layout and
// an update replaces the old header byte for byte in length. The RIFF size leaves out its own
// first 8 bytes: 101 mono A-law samples give 50 + 101 + 1 = 152.
std::vector<unsigned char> headerBytes(int format, int channels, std::uint64_t samples)
{
    const std::uint32_t data = dataBytesOf(format, channels, samples);
    // A chunk of odd size is followed by a pad byte, written at close.
    const std::uint32_t riff = headerSizeOf(format) - 8 + data + (data & 1);
    HeaderBytes header;
    header.text("RIFF");
    header.u32(riff);
    header.text("WAVE");
    header.text("fmt ");
    if (format == format::Pcm16) {
        header.u32(16);
        header.u16(kTagPcm);
        header.u16(static_cast<std::uint16_t>(channels));
        header.u32(kSampleRate);
        // Bytes per second, then bytes per frame of all channels: 32000 and 4 for 16-bit stereo.
        header.u32(static_cast<std::uint32_t>(kSampleRate * 2 * channels));
        header.u16(static_cast<std::uint16_t>(2 * channels));
        header.u16(16);
    } else {
        header.u32(18);
        header.u16(format == format::ALaw ? kTagALaw : kTagMuLaw);
        header.u16(static_cast<std::uint16_t>(channels));
        header.u32(kSampleRate);
        header.u32(static_cast<std::uint32_t>(kSampleRate * channels));
        header.u16(static_cast<std::uint16_t>(channels));
        header.u16(8);
        header.u16(0);
        header.text("fact");
        header.u32(4);
        // The fact chunk counts samples per channel, not bytes, so stereo does not double it.
        header.u32(static_cast<std::uint32_t>(samples));
    }
    header.text("data");
    header.u32(data);
    return header.bytes();
}
} // namespace

std::unique_ptr<WavWriter> WavWriter::create(const std::filesystem::path &path, int format,
                                             int channels, std::error_code &error)
{
    // The file takes its name already holding its header, so that a run
    // killed at any moment leaves no recording that cannot be played.
    const auto header = headerBytes(format, channels, 0);
    const int descriptor = outputfile::createNewHolding(path, header);
    if (descriptor < 0) {
        // errno is read at once, before another call can change it.
        error.assign(errno, std::generic_category());
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot reach it. From here on the writer
    // owns the descriptor and closes it.
    return std::unique_ptr<WavWriter>(new WavWriter(descriptor, format, channels));
}

std::unique_ptr<WavWriter> WavWriter::create(const std::filesystem::path &path, int format,
                                             int channels)
{
    std::error_code ignored;
    return create(path, format, channels, ignored);
}

WavWriter::WavWriter(int descriptor, int format, int channels)
    : descriptor_(descriptor), format_(format), channels_(channels)
{
}

WavWriter::~WavWriter()
{
    // A failure here goes unreported; callers who need to know call close themselves first.
    close();
}

std::uint32_t WavWriter::headerSize() const
{
    return headerSizeOf(format_);
}

std::uint32_t WavWriter::dataBytes() const
{
    return dataBytesOf(format_, channels_, samples_);
}

// Codes the samples into pending_ and writes them out only once 64 KiB have gathered, about 4
// seconds of 16-bit mono. The header is left alone, so headerSamples_ lags behind samples_ until
// the next update.
bool WavWriter::append(std::span<const std::int16_t> samples)
{
    if (descriptor_ < 0 || broken_)
        return false;
    const std::uint64_t width = format_ == format::Pcm16 ? 2 : 1;
    const auto channels = static_cast<std::uint64_t>(channels_);
    // A RIFF file cannot describe more than 4 GiB.
    if (headerSize() + (samples_ * channels + samples.size()) * width + 1 >
        std::numeric_limits<std::uint32_t>::max()) {
        // The block is refused whole, before any sample is queued. broken_ stays false, so the
        // header can still be updated and the file closed properly. The 1 in the sum leaves room
        // for the pad byte.
        error_ = std::make_error_code(std::errc::file_too_large);
        return false;
    }
    for (const std::int16_t sample : samples) {
        if (format_ == format::Pcm16) {
            const auto value = static_cast<std::uint16_t>(sample);
            pending_.push_back(static_cast<unsigned char>(value & 0xFF));
            pending_.push_back(static_cast<unsigned char>(value >> 8));
        } else if (format_ == format::ALaw) {
            pending_.push_back(aLawFromLinear(sample));
        } else {
            pending_.push_back(muLawFromLinear(sample));
        }
    }
    // Stereo input is interleaved, so 320 values count as 160 samples per channel.
    samples_ += samples.size() / channels;
    return pending_.size() < kPendingBytes || writePending();
}

bool WavWriter::write(std::span<const unsigned char> bytes)
{
    if (const int error = outputfile::writeAll(descriptor_, bytes); error != 0)
        return failed(error);
    return true;
}

// Writes at the descriptor's current position, which must therefore be the end of the file;
// writeHeader puts it back there after each update.
bool WavWriter::writePending()
{
    if (!write(pending_))
        return false;
    pending_.clear();
    return true;
}

bool WavWriter::writeHeader()
{
    // The samples go out before the header that counts them, so the header does not describe bytes
    // that have yet to be written.
    if (broken_ || !writePending())
        return false;
    const auto bytes = headerBytes(format_, channels_, samples_);
    // The header is overwritten in place, then the position returns to the end for the next
    // samples. If write was the step that failed, it has already noted its reason, and failed
    // keeps that first one rather than this errno.
    if (::lseek(descriptor_, 0, SEEK_SET) != 0 || !write(bytes) ||
        ::lseek(descriptor_, 0, SEEK_END) < 0)
        return failed(errno);
    headerSamples_ = samples_;
    return true;
}

bool WavWriter::failed(int error)
{
    // What the file holds past its header is no longer known: it is
    // written no more, and keeps the header of its last update.
    if (!broken_)
        error_.assign(error, std::generic_category());
    broken_ = true;
    return false;
}

bool WavWriter::updateHeader()
{
    return descriptor_ >= 0 && writeHeader();
}

bool WavWriter::close()
{
    if (descriptor_ < 0)
        return true;
    // Even with no samples pending, this brings the header up to date. After an earlier failure it
    // returns false, no pad is written, and the descriptor is still closed below.
    bool written = writeHeader();
    // Only one-byte codes with an odd total need the pad: 101 mono A-law samples do, 16-bit
    // samples never do. The header's RIFF size has already counted it.
    if (written && dataBytes() & 1) {
        const std::array<unsigned char, 1> pad{0};
        written = write(pad);
    }
    if (::close(descriptor_) != 0)
        written = failed(errno);
    // Cleared even when closing failed, so the destructor or a second call does not close the same
    // number again. Later appends and header updates return false.
    descriptor_ = -1;
    return written;
}

} // namespace wav
