// SPDX-License-Identifier: Apache-2.0
#include "wavformat.h"

#include "descriptorreader.h"

#include "wav/wavlayout.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace audiofile {

namespace {

// Joins the WAV code to the Writer and Reader interfaces. For writing, makeWavWriter creates a
// wav::WavWriter and wraps it in an adapter that forwards the calls unchanged. For reading,
// readWav passes the descriptor to WavFileReader::open, which works out the layout from the first
// bytes and keeps the samples that came with them. Each later read() fetches more as needed and
// decodes whole frames, one sample per channel. Between calls bytes_ holds what is fetched but not
// decoded, and left_ what the data chunk still has in the file.
class WavFileWriter final : public Writer
{
public:
    explicit WavFileWriter(std::unique_ptr<wav::WavWriter> file) : file_(std::move(file)) {}

    bool append(std::span<const std::int16_t> samples) override { return file_->append(samples); }
    bool flush() override { return file_->updateHeader(); }
    bool close() override { return file_->close(); }
    std::uint64_t samples() const override { return file_->samples(); }
    std::uint64_t flushedSamples() const override { return file_->headerSamples(); }
    std::error_code error() const override { return file_->error(); }

private:
    std::unique_ptr<wav::WavWriter> file_;
};

// The samples a WAV file's header describes, read from its data chunk.
class WavFileReader final : public Reader
{
public:
    static std::unique_ptr<Reader> open(int descriptor, std::string &problem)
    {
        // Built before any check, because the header is read through the same file_ that later
        // supplies the samples.
        auto reader = std::unique_ptr<WavFileReader>(new WavFileReader(descriptor));
        struct stat status
        {
        };
        if (::fstat(descriptor, &status) != 0) {
            problem = std::strerror(errno);
            return nullptr;
        }
        std::vector<unsigned char> head(wav::kLongestHeader);
        // The full buffer is offered and then cut to what came, as a small file may hold fewer
        // bytes than the longest header.
        head.resize(reader->file_.read(head));
        if (!reader->file_.problem().empty()) {
            problem = reader->file_.problem();
            return nullptr;
        }
        const auto layout =
            wav::wavLayout(head, static_cast<std::uint64_t>(status.st_size), problem);
        if (!layout)
            return nullptr;
        reader->layout_ = *layout;
        // What the header read took of the samples is read first.
        const auto taken = std::min<std::uint64_t>(
            head.size() > layout->dataOffset ? head.size() - layout->dataOffset : 0,
            layout->dataBytes);
        reader->bytes_.assign(head.begin() + static_cast<std::ptrdiff_t>(layout->dataOffset),
                              head.begin() +
                                  static_cast<std::ptrdiff_t>(layout->dataOffset + taken));
        // With the data at offset 44, 100 bytes read and a data chunk of 1000, 56 bytes are kept
        // and 944 are left. With a data chunk of 20, only 20 are kept, so a chunk that follows is
        // not taken for samples.
        reader->left_ = layout->dataBytes - taken;
        return reader;
    }

    int channels() const override { return layout_.channels; }

    // Returns the number of samples over all channels, and 0 once no whole frame is left.
    std::size_t read(std::span<std::int16_t> samples) override
    {
        const auto channels = static_cast<std::size_t>(layout_.channels);
        const std::size_t width = layout_.format == wav::format::Pcm16 ? 2 : 1;
        // Rounded down to whole frames: room for 5 samples of 16-bit stereo asks for 5 / 2 * 2 * 2
        // = 8 bytes, which is 4 samples.
        const std::size_t wanted = samples.size() / channels * channels * width;
        if (bytes_.size() < wanted && left_ > 0) {
            const std::size_t had = bytes_.size();
            const auto asked =
                static_cast<std::size_t>(std::min<std::uint64_t>(wanted - had, left_));
            bytes_.resize(had + asked);
            const std::size_t got = file_.read(std::span(bytes_).subspan(had));
            bytes_.resize(had + got);
            // A file shorter than when it was opened ends where it ends.
            left_ = got < asked ? 0 : left_ - got;
        }
        // Only whole frames are decoded. Of 7 bytes of 16-bit stereo, 4 are used and 3 stay in
        // bytes_ to be completed by the next read.
        const std::size_t whole =
            std::min(bytes_.size(), wanted) / (channels * width) * (channels * width);
        decoded_.clear();
        wav::decodeSamples(layout_.format, std::span(bytes_).first(whole), decoded_);
        std::copy(decoded_.begin(), decoded_.end(), samples.begin());
        bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(whole));
        return decoded_.size();
    }

    const std::string &problem() const override { return file_.problem(); }

private:
    explicit WavFileReader(int descriptor) : file_(descriptor) {}

    DescriptorReader file_;
    wav::WavLayout layout_;
    std::vector<unsigned char> bytes_;
    // Also set to 0 when the file ends early, so that no further read is tried.
    std::uint64_t left_ = 0;
    std::vector<std::int16_t> decoded_;
};

} // namespace

std::unique_ptr<Writer> makeWavWriter(const std::filesystem::path &path,
                                      const WriterSettings &settings, std::error_code &error)
{
    auto file = wav::WavWriter::create(path, settings.wavCoding, settings.channels, error);
    if (!file)
        return nullptr;
    return std::make_unique<WavFileWriter>(std::move(file));
}

std::unique_ptr<Reader> readWav(int descriptor, std::string &problem)
{
    return WavFileReader::open(descriptor, problem);
}

} // namespace audiofile
