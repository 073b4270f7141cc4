// SPDX-License-Identifier: Apache-2.0
#include "flacformat.h"

#include "descriptorreader.h"

#include "outputfile/newfile.h"
#include "outputfile/writeall.h"

#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>

#include <algorithm>
#include <cerrno>
#include <unistd.h>
#include <vector>

namespace audiofile {

namespace {

// Frames of 1152 samples, 144 ms at 8 kHz: a frame is playable only once
// whole, so a flush leaves at most that unwritten, while longer frames
// would compress a telephone call hardly better.
constexpr unsigned kBlockSize = 1152;
// The encoded frames wait in memory for the next flush, or until they make
// this much.
constexpr std::size_t kPendingBytes = 64 * 1024;

struct EncoderDeleter
{
    void operator()(FLAC__StreamEncoder *encoder) const { FLAC__stream_encoder_delete(encoder); }
};
using Encoder = std::unique_ptr<FLAC__StreamEncoder, EncoderDeleter>;

// libFLAC's encoder, its bytes written as FLAC files are read while they
// grow: the header (fLaC, STREAMINFO with no totals yet) is all the file
// holds when it takes its name, frames follow whole at each flush, and the
// header's totals (samples, frame sizes, MD5) are put in place at close.
class FlacFileWriter final : public Writer
{
public:
    // Starting the encoder makes it emit its header through written(), so the header lies in
    // pending_ before any file exists, and a failure up to then leaves nothing at `path`.
    static std::unique_ptr<Writer> create(const std::filesystem::path &path,
                                          const WriterSettings &settings, std::error_code &error)
    {
        auto writer = std::unique_ptr<FlacFileWriter>(new FlacFileWriter(settings.channels));
        FLAC__StreamEncoder *encoder = writer->encoder_.get();
        // The settings must come before init_stream, after which libFLAC refuses them. init_stream
        // also receives the writer's address, which the callbacks cast back, so the writer must
        // keep its place on the heap.
        if (!encoder || !FLAC__stream_encoder_set_channels(encoder, writer->channels_) ||
            !FLAC__stream_encoder_set_bits_per_sample(encoder, 16) ||
            !FLAC__stream_encoder_set_sample_rate(encoder, wav::kSampleRate) ||
            !FLAC__stream_encoder_set_compression_level(encoder, 5) ||
            !FLAC__stream_encoder_set_blocksize(encoder, kBlockSize) ||
            FLAC__stream_encoder_init_stream(encoder, written, seek, tell, nullptr, writer.get()) !=
                FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
            error = std::make_error_code(std::errc::not_enough_memory);
            return nullptr;
        }
        // The encoder has written the header into pending_; the file takes
        // its name holding it.
        writer->descriptor_ = outputfile::createNewHolding(path, writer->pending_);
        if (writer->descriptor_ < 0) {
            error.assign(errno, std::generic_category());
            writer->finished_ = true;
            return nullptr;
        }
        writer->onDisk_ = writer->pending_.size();
        writer->pending_.clear();
        return writer;
    }

    // close() runs here while encoder_ and the buffers its callbacks use still exist. Its result
    // is lost, so a caller who needs it calls close() first.
    ~FlacFileWriter() override { close(); }

    bool append(std::span<const std::int16_t> samples) override
    {
        if (descriptor_ < 0 || broken_)
            return false;
        wide_.assign(samples.begin(), samples.end());
        // libFLAC counts samples per channel: 320 interleaved stereo values are 160 frames.
        const auto frames = static_cast<std::uint32_t>(samples.size() / channels_);
        // The encoder gathers samples into blocks, so many calls yield no bytes; a completed
        // block's frame reaches pending_ through written() within this call.
        if (!FLAC__stream_encoder_process_interleaved(encoder_.get(), wide_.data(), frames))
            return failed(EIO);
        samples_ += frames;
        return pending_.size() < kPendingBytes || writePending();
    }

    // Writes only the frames the encoder has completed. After 3000 samples per channel these are
    // two frames of 1152, so 2304 samples; the other 696 stay in the encoder until more arrive or
    // close() ends the block.
    bool flush() override { return descriptor_ >= 0 && !broken_ && writePending(); }

    bool close() override
    {
        if (descriptor_ < 0)
            return !broken_;
        // The last, shorter frame, then the header's totals, written
        // through seek() at their places.
        finished_ = true;
        // finish() encodes the short last block into pending_, then calls seek() and written() to
        // fill in the header. seek() refuses until finished_ is set, so that has to come first.
        // broken_ is looked at again because a callback may have failed meanwhile.
        bool written =
            !broken_ && FLAC__stream_encoder_finish(encoder_.get()) && !broken_ && writePending();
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
    explicit FlacFileWriter(int channels)
        : encoder_(FLAC__stream_encoder_new()), channels_(static_cast<unsigned>(channels))
    {
    }

    // libFLAC's write callback, with two modes: until close rewrites the header, bytes are added
    // to pending_; from then on they go straight to the file at position_. `samples` is the
    // frame's count per channel, and 0 for header bytes.
    static FLAC__StreamEncoderWriteStatus written(const FLAC__StreamEncoder *,
                                                  const FLAC__byte buffer[], size_t bytes,
                                                  uint32_t samples, uint32_t, void *self)
    {
        auto &writer = *static_cast<FlacFileWriter *>(self);
        if (writer.broken_)
            return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
        if (writer.rewriting_) {
            // Close's header, in place.
            if (::lseek(writer.descriptor_, static_cast<off_t>(writer.position_), SEEK_SET) < 0 ||
                outputfile::writeAll(writer.descriptor_, {buffer, bytes}) != 0) {
                writer.failed(errno ? errno : EIO);
                return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
            }
            writer.position_ += bytes;
            return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
        }
        writer.pending_.insert(writer.pending_.end(), buffer, buffer + bytes);
        writer.pendingSamples_ += samples;
        return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    }

    static FLAC__StreamEncoderSeekStatus seek(const FLAC__StreamEncoder *, FLAC__uint64 offset,
                                              void *self)
    {
        auto &writer = *static_cast<FlacFileWriter *>(self);
        // Only close seeks, once every frame is written: what waits goes
        // first, at the end of the file.
        if (!writer.finished_ || writer.broken_ || !writer.writePending())
            return FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
        // From here written() bypasses pending_ and tell() reports position_. A further seek only
        // moves position_, as pending_ is empty by then.
        writer.rewriting_ = true;
        writer.position_ = offset;
        return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
    }

    static FLAC__StreamEncoderTellStatus tell(const FLAC__StreamEncoder *, FLAC__uint64 *offset,
                                              void *self)
    {
        // Bytes still waiting count as written, since they will land right after those on disk:
        // with 8000 on disk and 500 waiting, the encoder is told 8500.
        const auto &writer = *static_cast<const FlacFileWriter *>(self);
        *offset = writer.rewriting_ ? writer.position_ : writer.onDisk_ + writer.pending_.size();
        return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
    }

    bool writePending()
    {
        if (pending_.empty())
            return true;
        // On failure pending_ and the counts stay as they were, so flushedSamples_ does not grow
        // by samples whose write did not finish.
        if (const int error = outputfile::writeAll(descriptor_, pending_); error != 0)
            return failed(error);
        onDisk_ += pending_.size();
        pending_.clear();
        flushedSamples_ += pendingSamples_;
        pendingSamples_ = 0;
        return true;
    }

    // What the file holds past its last whole frame is no longer known: it
    // is written no more.
    bool failed(int error)
    {
        if (!broken_)
            error_.assign(error, std::generic_category());
        broken_ = true;
        return false;
    }

    Encoder encoder_;
    unsigned channels_;
    int descriptor_ = -1;
    std::vector<FLAC__int32> wide_;
    // Encoded bytes not yet in the file, oldest first; once create() has written the header, they
    // are frames.
    std::vector<unsigned char> pending_;
    std::uint64_t pendingSamples_ = 0;
    std::uint64_t onDisk_ = 0;
    std::uint64_t samples_ = 0;
    std::uint64_t flushedSamples_ = 0;
    // Close has begun; then its header rewrites, at position_.
    bool finished_ = false;
    bool rewriting_ = false;
    std::uint64_t position_ = 0;
    bool broken_ = false;
    std::error_code error_;
};

struct DecoderDeleter
{
    void operator()(FLAC__StreamDecoder *decoder) const { FLAC__stream_decoder_delete(decoder); }
};
using Decoder = std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter>;

// libFLAC's decoder over the file: 16-bit 8 kHz FLAC, as the writer makes
// it; a frame cut short at the end (a writer killed) is where it ends.
class FlacFileReader final : public Reader
{
public:
    // Takes over the descriptor: file_ holds it from the start, so each failure below closes it as
    // the reader is destroyed.
    static std::unique_ptr<Reader> open(int descriptor, std::string &problem)
    {
        auto reader = std::unique_ptr<FlacFileReader>(new FlacFileReader(descriptor));
        FLAC__StreamDecoder *decoder = reader->decoder_.get();
        // The null callbacks are seek, tell, length and eof: reading only goes forward, and the
        // end is learnt from readBytes().
        if (!decoder ||
            FLAC__stream_decoder_init_stream(decoder, readBytes, nullptr, nullptr, nullptr, nullptr,
                                             decoded, metadata, errorSeen,
                                             reader.get()) != FLAC__STREAM_DECODER_INIT_STATUS_OK) {
            problem = "libFLAC cannot start a decoder";
            return nullptr;
        }
        if (!FLAC__stream_decoder_process_until_end_of_metadata(decoder) || !reader->described_) {
            problem = "not a FLAC file";
            return nullptr;
        }
        // read() divides by channels_, so this check also keeps 0 out of it. The values are those
        // STREAMINFO gives for the whole file.
        if (reader->rate_ != static_cast<unsigned>(wav::kSampleRate) || reader->bits_ != 16 ||
            reader->channels_ < 1 || reader->channels_ > 2) {
            problem = "a FLAC file of " + std::to_string(reader->channels_) + " channels, " +
                      std::to_string(reader->bits_) + "-bit at " + std::to_string(reader->rate_) +
                      " Hz, not a recording's 16-bit mono or stereo at 8 kHz";
            return nullptr;
        }
        return reader;
    }

    int channels() const override { return static_cast<int>(channels_); }

    // Copies from the last decoded frame and decodes another only when that is used up. Asked for
    // 2000 mono samples with frames of 1152, it gives 1152, then 848 of the second frame, and
    // leaves 304 for the next call.
    std::size_t read(std::span<std::int16_t> samples) override
    {
        std::size_t given = 0;
        while (given + channels_ <= samples.size()) {
            if (next_ == decodedSamples_.size()) {
                decodedSamples_.clear();
                next_ = 0;
                const auto state = FLAC__stream_decoder_get_state(decoder_.get());
                // One step decodes at most one frame, which decoded() puts in decodedSamples_.
                // After the end or a recorded problem the decoder is not run again, so further
                // reads give 0.
                if (state == FLAC__STREAM_DECODER_END_OF_STREAM || !problem_.empty() ||
                    !FLAC__stream_decoder_process_single(decoder_.get()) ||
                    decodedSamples_.empty()) {
                    // In libFLAC's enumeration the states after END_OF_STREAM are the failures.
                    // The file's own error, if there is one, is the more exact cause, as
                    // readBytes() made the decoder abort for it.
                    if (FLAC__stream_decoder_get_state(decoder_.get()) >
                            FLAC__STREAM_DECODER_END_OF_STREAM &&
                        problem_.empty())
                        problem_ =
                            file_.problem().empty() ? "the FLAC decoder failed" : file_.problem();
                    if (decodedSamples_.empty())
                        break;
                }
            }
            // Rounded down to whole frames, so left and right never part: with room for 7 stereo
            // values, 7 / 2 * 2 gives 6, and the loop ends with one place unused.
            const std::size_t count =
                std::min(samples.size() - given, decodedSamples_.size() - next_) / channels_ *
                channels_;
            std::copy_n(decodedSamples_.begin() + static_cast<std::ptrdiff_t>(next_), count,
                        samples.begin() + static_cast<std::ptrdiff_t>(given));
            next_ += count;
            given += count;
            if (count == 0)
                break;
        }
        return given;
    }

    const std::string &problem() const override { return problem_; }

private:
    explicit FlacFileReader(int descriptor)
        : decoder_(FLAC__stream_decoder_new()), file_(descriptor)
    {
    }

    static FLAC__StreamDecoderReadStatus readBytes(const FLAC__StreamDecoder *, FLAC__byte buffer[],
                                                   size_t *bytes, void *self)
    {
        auto &reader = *static_cast<FlacFileReader *>(self);
        const auto got = reader.file_.read({buffer, *bytes});
        *bytes = got;
        if (got > 0)
            return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
        // No bytes can mean the end or an error, and only the problem text tells them apart. ABORT
        // puts the decoder in a failed state, which read() then reports.
        return reader.file_.problem().empty() ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM
                                              : FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    }

    static FLAC__StreamDecoderWriteStatus decoded(const FLAC__StreamDecoder *,
                                                  const FLAC__Frame *frame,
                                                  const FLAC__int32 *const channels[], void *self)
    {
        auto &reader = *static_cast<FlacFileReader *>(self);
        // The samples are interleaved by the count STREAMINFO gave; a frame with another count
        // would shift the channels or leave one without data.
        if (frame->header.channels != reader.channels_)
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        // libFLAC gives one array per channel; this turns them into left 0, right 0, left 1, right
        // 1 and so on. The clamp is there because open() checked only STREAMINFO's depth, not each
        // frame's.
        for (unsigned i = 0; i < frame->header.blocksize; ++i)
            for (unsigned channel = 0; channel < reader.channels_; ++channel)
                reader.decodedSamples_.push_back(static_cast<std::int16_t>(
                    std::clamp<FLAC__int32>(channels[channel][i], INT16_MIN, INT16_MAX)));
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    static void metadata(const FLAC__StreamDecoder *, const FLAC__StreamMetadata *block, void *self)
    {
        auto &reader = *static_cast<FlacFileReader *>(self);
        if (block->type != FLAC__METADATA_TYPE_STREAMINFO)
            return;
        reader.described_ = true;
        reader.channels_ = block->data.stream_info.channels;
        reader.rate_ = block->data.stream_info.sample_rate;
        reader.bits_ = block->data.stream_info.bits_per_sample;
    }

    // A damaged frame is skipped by libFLAC, which then looks for the next;
    // a frame cut short at the end is lost sync, and the end.
    static void errorSeen(const FLAC__StreamDecoder *, FLAC__StreamDecoderErrorStatus, void *) {}

    Decoder decoder_;
    DescriptorReader file_;
    bool described_ = false;
    unsigned channels_ = 0;
    unsigned rate_ = 0;
    unsigned bits_ = 0;
    std::vector<std::int16_t> decodedSamples_;
    // Index of the first sample in decodedSamples_ not yet given; equal to its size when another
    // frame is needed.
    std::size_t next_ = 0;
    std::string problem_;
};

} // namespace

std::unique_ptr<Writer> makeFlacWriter(const std::filesystem::path &path,
                                       const WriterSettings &settings, std::error_code &error)
{
    return FlacFileWriter::create(path, settings, error);
}

// When this returns null, `problem` has the reason and the descriptor is already closed.
std::unique_ptr<Reader> readFlac(int descriptor, std::string &problem)
{
    return FlacFileReader::open(descriptor, problem);
}

} // namespace audiofile
