// SPDX-License-Identifier: Apache-2.0
#include "opusformat.h"

#include "outputfile/newfile.h"
#include "outputfile/writeall.h"

#include <ogg/ogg.h>
#include <opus/opus_multistream.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace audiofile {

namespace {

// A packet is 20 ms of sound. Ogg Opus counts its granule positions at
// 48 kHz, six for each of ours.
constexpr std::size_t kFrame = wav::kSampleRate / 50;
constexpr std::int64_t kGranulesPerSample = 48'000 / wav::kSampleRate;
constexpr std::size_t kPendingBytes = 64 * 1024;
constexpr std::size_t kLargestPacket = 4000;
constexpr std::string_view kVendor = "e1logger";

struct EncoderDeleter
{
    void operator()(OpusMSEncoder *encoder) const { opus_multistream_encoder_destroy(encoder); }
};
using Encoder = std::unique_ptr<OpusMSEncoder, EncoderDeleter>;

void putLittleEndian(std::vector<unsigned char> &bytes, std::uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// RFC 7845's identification header. A mono recording is mapping family 0;
// a stereo one family 1 with two streams of one channel each, none
// coupled, left first: each direction of the call is coded on its own, so
// that neither is heard in the other, as a coupled stream below 32 kb/s
// would blend them.
std::vector<unsigned char> identification(int channels, int preSkip)
{
    std::vector<unsigned char> head{'O', 'p', 'u', 's', 'H',
                                    'e', 'a', 'd', 1,   static_cast<unsigned char>(channels)};
    putLittleEndian(head, static_cast<std::uint32_t>(preSkip), 2);
    putLittleEndian(head, wav::kSampleRate, 4);
    putLittleEndian(head, 0, 2); // output gain
    head.push_back(channels == 2 ? 1 : 0);
    if (channels == 2)
        head.insert(head.end(), {2, 0, 0, 1});
    return head;
}

// RFC 7845's comment header: the vendor, no comments.
std::vector<unsigned char> comments()
{
    std::vector<unsigned char> tags{'O', 'p', 'u', 's', 'T', 'a', 'g', 's'};
    putLittleEndian(tags, static_cast<std::uint32_t>(kVendor.size()), 4);
    tags.insert(tags.end(), kVendor.begin(), kVendor.end());
    putLittleEndian(tags, 0, 4);
    return tags;
}

// libopus at 8 kHz (no resampling: Opus codes narrowband speech as it
// comes) in Ogg pages of libogg's, written as Ogg Opus files are read while
// they grow: the two header pages are all the file holds when it takes its
// name, each flush closes the page in progress and writes every page made,
// and close ends the stream, its last page's granule trimming what pads
// its last packet. A flush leaves unwritten at most the 20 ms packet in
// progress.
class OpusFileWriter final : public Writer
{
public:
    static std::unique_ptr<Writer> create(const std::filesystem::path &path,
                                          const WriterSettings &settings, std::error_code &error)
    {
        const int channels = settings.channels == 2 ? 2 : 1;
        const unsigned char mapping[] = {0, 1};
        int status = OPUS_OK;
        Encoder encoder(opus_multistream_encoder_create(wav::kSampleRate, channels, channels, 0,
                                                        mapping, OPUS_APPLICATION_VOIP, &status));
        const int bitrate =
            settings.bitrate > 0 ? settings.bitrate : kOpusBitrates.of(channels).byDefault;
        int lookahead = 0;
        if (!encoder || status != OPUS_OK ||
            opus_multistream_encoder_ctl(encoder.get(), OPUS_SET_BITRATE(bitrate * 1000)) !=
                OPUS_OK ||
            opus_multistream_encoder_ctl(encoder.get(), OPUS_SET_SIGNAL(OPUS_SIGNAL_VOICE)) !=
                OPUS_OK ||
            opus_multistream_encoder_ctl(encoder.get(), OPUS_GET_LOOKAHEAD(&lookahead)) !=
                OPUS_OK) {
            error = std::make_error_code(std::errc::invalid_argument);
            return nullptr;
        }
        auto writer = std::unique_ptr<OpusFileWriter>(
            new OpusFileWriter(std::move(encoder), channels, lookahead));
        writer->packet(identification(channels, lookahead * kGranulesPerSample), 0);
        writer->takePages(true);
        writer->packet(comments(), 0);
        writer->takePages(true);
        writer->descriptor_ = outputfile::createNewHolding(path, writer->pending_);
        if (writer->descriptor_ < 0) {
            error.assign(errno, std::generic_category());
            return nullptr;
        }
        writer->pending_.clear();
        return writer;
    }

    ~OpusFileWriter() override
    {
        close();
        ogg_stream_clear(&stream_);
    }

    bool append(std::span<const std::int16_t> samples) override
    {
        if (descriptor_ < 0 || broken_)
            return false;
        const auto channels = static_cast<std::size_t>(channels_);
        samples_ += samples.size() / channels;
        for (std::size_t at = 0; at + channels <= samples.size();) {
            const std::size_t count =
                std::min(samples.size() - at, kFrame * channels - frame_.size());
            frame_.insert(frame_.end(), samples.begin() + static_cast<std::ptrdiff_t>(at),
                          samples.begin() + static_cast<std::ptrdiff_t>(at + count));
            at += count;
            if (frame_.size() == kFrame * channels && !encodeFrame(false))
                return false;
        }
        takePages(false);
        return pending_.size() < kPendingBytes || writePending();
    }

    bool flush() override
    {
        if (descriptor_ < 0 || broken_)
            return false;
        takePages(true);
        return writePending();
    }

    bool close() override
    {
        if (descriptor_ < 0)
            return !broken_;
        // The encoder's lookahead and the last packet's padding are
        // silence, which the last page's granule trims away.
        bool written = !broken_;
        const auto channels = static_cast<std::size_t>(channels_);
        const std::int64_t end =
            (lookahead_ + static_cast<std::int64_t>(samples_)) * kGranulesPerSample;
        // At least one packet, even for a recording that got no sound: a
        // stream of headers alone is not one a player reads.
        while (written && (encodedGranules_ < end || packets_ <= 2)) {
            frame_.resize(kFrame * channels, 0);
            written = encodeFrame(
                encodedGranules_ + static_cast<std::int64_t>(kFrame) * kGranulesPerSample >= end);
        }
        if (written) {
            takePages(true);
            written = writePending();
        }
        if (written)
            flushedSamples_ = samples_;
        if (::close(descriptor_) != 0 && written)
            written = failed(errno);
        descriptor_ = -1;
        return written && !broken_;
    }

    std::uint64_t samples() const override { return samples_; }
    std::uint64_t flushedSamples() const override { return flushedSamples_; }
    std::error_code error() const override { return error_; }

private:
    OpusFileWriter(Encoder encoder, int channels, int lookahead)
        : encoder_(std::move(encoder)), channels_(channels), lookahead_(lookahead)
    {
        std::random_device random;
        ogg_stream_init(&stream_, static_cast<int>(random()));
    }

    void packet(const std::vector<unsigned char> &bytes, std::int64_t granule, bool last = false)
    {
        ogg_packet each{};
        each.packet = const_cast<unsigned char *>(bytes.data());
        each.bytes = static_cast<long>(bytes.size());
        each.b_o_s = packets_ == 0;
        each.e_o_s = last;
        each.granulepos = granule;
        each.packetno = packets_++;
        ogg_stream_packetin(&stream_, &each);
    }

    // The frame of 20 ms into a packet; the last one ends the stream, its
    // granule the end of the sound, not of its padding.
    bool encodeFrame(bool last)
    {
        std::vector<unsigned char> bytes(kLargestPacket);
        const int size =
            opus_multistream_encode(encoder_.get(), frame_.data(), static_cast<int>(kFrame),
                                    bytes.data(), static_cast<opus_int32>(bytes.size()));
        frame_.clear();
        if (size < 0)
            return failed(EIO);
        bytes.resize(static_cast<std::size_t>(size));
        encodedGranules_ += static_cast<std::int64_t>(kFrame) * kGranulesPerSample;
        const std::int64_t granule =
            last ? (lookahead_ + static_cast<std::int64_t>(samples_)) * kGranulesPerSample
                 : encodedGranules_;
        packet(bytes, granule, last);
        return true;
    }

    // The pages made; `closePage` also ends the one in progress.
    void takePages(bool closePage)
    {
        ogg_page page{};
        while (closePage ? ogg_stream_flush(&stream_, &page)
                         : ogg_stream_pageout(&stream_, &page)) {
            pending_.insert(pending_.end(), page.header, page.header + page.header_len);
            pending_.insert(pending_.end(), page.body, page.body + page.body_len);
            pendingGranule_ = std::max<std::int64_t>(pendingGranule_, ogg_page_granulepos(&page));
        }
    }

    bool writePending()
    {
        if (pending_.empty())
            return true;
        if (const int error = outputfile::writeAll(descriptor_, pending_); error != 0)
            return failed(error);
        pending_.clear();
        const std::int64_t played = pendingGranule_ / kGranulesPerSample - lookahead_;
        flushedSamples_ = std::min<std::uint64_t>(samples_, played > 0 ? played : 0);
        return true;
    }

    // What the file holds past its last whole page is no longer known: it
    // is written no more.
    bool failed(int error)
    {
        if (!broken_)
            error_.assign(error, std::generic_category());
        broken_ = true;
        return false;
    }

    Encoder encoder_;
    int channels_;
    // The encoder's delay, in our samples: OpusHead's pre-skip.
    std::int64_t lookahead_;
    ogg_stream_state stream_{};
    std::int64_t packets_ = 0;
    int descriptor_ = -1;
    // The samples of the packet in progress.
    std::vector<std::int16_t> frame_;
    std::int64_t encodedGranules_ = 0;
    std::vector<unsigned char> pending_;
    std::int64_t pendingGranule_ = 0;
    std::uint64_t samples_ = 0;
    std::uint64_t flushedSamples_ = 0;
    bool broken_ = false;
    std::error_code error_;
};

} // namespace

std::unique_ptr<Writer> makeOpusWriter(const std::filesystem::path &path,
                                       const WriterSettings &settings, std::error_code &error)
{
    return OpusFileWriter::create(path, settings, error);
}

} // namespace audiofile
