// SPDX-License-Identifier: Apache-2.0
#include "opusformat.h"

#include "outputfile/newfile.h"
#include "outputfile/writeall.h"

#include <opus/opusenc.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace audiofile {

namespace {

// Ogg Opus counts its granule positions at 48 kHz, six for each of ours.
constexpr std::uint64_t kGranulesPerSample = 48'000 / wav::kSampleRate;
constexpr std::size_t kPendingBytes = 64 * 1024;
// The channel mapping of a stereo recording (RFC 7845, family 1): two
// streams of one channel each, none coupled, left first. Each direction of
// the call is coded on its own, so that neither is heard in the other, as
// a coupled stream below 32 kb/s would blend them.
constexpr int kStereoFamily = 1;
constexpr unsigned char kStereoMapping[] = {0, 1};

struct EncoderDeleter
{
    void operator()(OggOpusEnc *encoder) const { ope_encoder_destroy(encoder); }
};
using Encoder = std::unique_ptr<OggOpusEnc, EncoderDeleter>;

struct CommentsDeleter
{
    void operator()(OggOpusComments *comments) const { ope_comments_destroy(comments); }
};

// The granule position of an Ogg page: where its last packet ends.
std::uint64_t granuleOf(const unsigned char *page)
{
    std::uint64_t granule = 0;
    for (int i = 7; i >= 0; --i)
        granule = granule << 8 | page[6 + i];
    return granule;
}

// libopusenc's Ogg Opus, its pages taken as they are made: the two header
// pages (OpusHead, OpusTags) are all the file holds when it takes its name,
// each flush closes the page in progress and writes every page made, and
// close ends the stream (its last page's granule trims what pads the last
// packet). The encoder holds back no more than one 20 ms packet.
class OpusFileWriter final : public Writer
{
public:
    static std::unique_ptr<Writer> create(const std::filesystem::path &path,
                                          const WriterSettings &settings, std::error_code &error)
    {
        const auto failed = [&](std::errc reason) {
            error = std::make_error_code(reason);
            return nullptr;
        };
        const std::unique_ptr<OggOpusComments, CommentsDeleter> comments(ope_comments_create());
        if (!comments)
            return failed(std::errc::not_enough_memory);
        const bool stereo = settings.channels == 2;
        int status = OPE_OK;
        Encoder encoder(ope_encoder_create_pull(comments.get(), wav::kSampleRate, settings.channels,
                                                stereo ? -1 : 0, &status));
        if (!encoder)
            return failed(std::errc::not_enough_memory);
        if (stereo)
            status = ope_encoder_deferred_init_with_mapping(encoder.get(), kStereoFamily, 2, 0,
                                                            kStereoMapping);
        const int bitrate =
            settings.bitrate > 0 ? settings.bitrate : kOpusBitrates.of(settings.channels).byDefault;
        if (status != OPE_OK ||
            ope_encoder_ctl(encoder.get(), OPUS_SET_BITRATE(bitrate * 1000)) != OPE_OK ||
            ope_encoder_ctl(encoder.get(), OPUS_SET_SIGNAL(OPUS_SIGNAL_VOICE)) != OPE_OK ||
            ope_encoder_ctl(encoder.get(), OPE_SET_DECISION_DELAY(0)) != OPE_OK ||
            ope_encoder_flush_header(encoder.get()) != OPE_OK)
            return failed(std::errc::invalid_argument);
        auto writer = std::unique_ptr<OpusFileWriter>(
            new OpusFileWriter(std::move(encoder), settings.channels));
        writer->takePages(true);
        writer->preSkip_ = preSkipIn(writer->pending_);
        writer->descriptor_ = outputfile::createNewHolding(path, writer->pending_);
        if (writer->descriptor_ < 0) {
            error.assign(errno, std::generic_category());
            return nullptr;
        }
        writer->pending_.clear();
        return writer;
    }

    ~OpusFileWriter() override { close(); }

    bool append(std::span<const std::int16_t> samples) override
    {
        if (descriptor_ < 0 || broken_)
            return false;
        const auto frames = static_cast<int>(samples.size() / static_cast<std::size_t>(channels_));
        if (ope_encoder_write(encoder_.get(), samples.data(), frames) != OPE_OK)
            return failed(EIO);
        samples_ += static_cast<std::uint64_t>(frames);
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
        // A stream must hold a packet to end (libopusenc cannot end one
        // without): a recording that got no sound gets one silent sample.
        const std::int16_t silence[2] = {0, 0};
        bool written = !broken_ &&
                       (samples_ > 0 || ope_encoder_write(encoder_.get(), silence, 1) == OPE_OK) &&
                       ope_encoder_drain(encoder_.get()) == OPE_OK;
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
    OpusFileWriter(Encoder encoder, int channels)
        : encoder_(std::move(encoder)), channels_(channels)
    {
    }

    // OpusHead's pre-skip: the granules of the first packets that decode
    // to nothing heard.
    static std::uint64_t preSkipIn(const std::vector<unsigned char> &header)
    {
        static constexpr char kMagic[] = "OpusHead";
        for (std::size_t i = 0; i + 12 <= header.size(); ++i)
            if (std::memcmp(header.data() + i, kMagic, 8) == 0)
                return header[i + 10] | static_cast<std::uint64_t>(header[i + 11]) << 8;
        return 0;
    }

    // The pages the encoder has made; `close` also ends the one in progress.
    void takePages(bool closePage)
    {
        unsigned char *page = nullptr;
        opus_int32 length = 0;
        while (ope_encoder_get_page(encoder_.get(), &page, &length, closePage ? 1 : 0)) {
            pending_.insert(pending_.end(), page, page + length);
            pendingGranule_ = granuleOf(page);
        }
    }

    bool writePending()
    {
        if (pending_.empty())
            return true;
        if (const int error = outputfile::writeAll(descriptor_, pending_); error != 0)
            return failed(error);
        pending_.clear();
        flushedSamples_ =
            pendingGranule_ > preSkip_ ? (pendingGranule_ - preSkip_) / kGranulesPerSample : 0;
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
    int descriptor_ = -1;
    std::vector<unsigned char> pending_;
    std::uint64_t pendingGranule_ = 0;
    std::uint64_t preSkip_ = 0;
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
