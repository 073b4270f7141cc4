// SPDX-License-Identifier: Apache-2.0
#include "e1/decoder/capturedecoder.h"

#include "capture/captureformats.h"
#include "decoder/captureclock.h"
#include "decoder/trunkdecoder.h"

namespace e1 {

// Pulls items from a capture, dates its blocks through the clock and hands them to the trunk
// decoder in capture order. read() does the pulling and dating, and decode() repeats it until the
// pass is full, cancelled, out of data or reaches a block that is not yet due. Such a block, or
// one fetched by readAhead(), waits in held_ and goes out before anything newer is read. finish()
// belongs after the last decode(), since it reports a stamp left unconfirmed and then closes the
// decoder.
std::unique_ptr<CaptureDecoder> CaptureDecoder::open(const std::filesystem::path &path,
                                                     const DecoderOptions &options,
                                                     DecoderReports &sink, std::string &error,
                                                     std::uint64_t from)
{
    auto source = openCapture(path, options.reader, error, from);
    if (!source)
        return nullptr;
    return std::make_unique<CaptureDecoder>(std::move(source), options, sink);
}

CaptureDecoder::CaptureDecoder(std::unique_ptr<FrameSource> source, const DecoderOptions &options,
                               DecoderReports &sink)
    : source_(std::move(source)), decoder_(std::make_unique<TrunkDecoder>(options, sink)),
      clock_(std::make_unique<CaptureClock>())
{
}

CaptureDecoder::~CaptureDecoder() = default;

FrameSource::Result CaptureDecoder::read()
{
    const auto result = source_->next();
    if (result == FrameSource::Result::End)
        return result;
    // Gaps and problems count as items too; only the end of the data does not.
    ++itemsRead_;
    if (result == FrameSource::Result::Problem) {
        const ReadProblem &problem = source_->problem();
        if (problem.endsReading() && !failure_)
            failure_ = problem;
        // Must happen before the new recording's first block is dated, or its stamps would be
        // judged against the old one's.
        if (problem.kind == ReadProblem::Kind::FileChanged)
            clock_->restart();
        return result;
    }
    block_ = source_->block();
    const auto dated =
        clock_->date(sideIndex(block_.side), block_.time,
                     static_cast<int>(block_.frames.size() / kFrameBytes), block_.offset);
    // Goes out before the block is handed over. The offset may be that of an earlier block, whose
    // stamp this one failed to confirm.
    if (dated.untrue)
        reportUntrueTime(*dated.untrue);
    block_.time = dated.time;
    if (!firstTime_)
        firstTime_ = block_.time;
    latestTime_ = block_.time;
    return result;
}

void CaptureDecoder::reportUntrueTime(std::uint64_t offset)
{
    handProblem(ReadProblem::at(ReadProblem::Kind::ImplausibleTime, source_->path(), offset,
                                "implausible time"));
}

void CaptureDecoder::hold(FrameSource::Result result)
{
    held_.emplace();
    held_->result = result;
    if (result == FrameSource::Result::Problem) {
        held_->problem = source_->problem();
        return;
    }
    held_->block = block_;
    held_->frames.assign(block_.frames.begin(), block_.frames.end());
    // The held block must view the copied bytes, since the source's own may not outlast its next
    // read.
    held_->block.frames = held_->frames;
}

bool CaptureDecoder::due(const FrameBlock &block, const Pass &pass) const
{
    // The limit is inclusive and counts from the first block: with firstTime_ 2,000,000 and upTo
    // 500,000, a block at 2,500,000 is due and one at 2,500,001 is not.
    return !pass.upTo || block.time - *firstTime_ <= *pass.upTo;
}

void CaptureDecoder::handBlock(FrameSource::Result result, const FrameBlock &block)
{
    if (result == FrameSource::Result::Gap)
        decoder_->gap(block);
    else
        decoder_->frames(block);
}

void CaptureDecoder::handProblem(const ReadProblem &problem)
{
    if (onProblem_)
        onProblem_(problem);
    decoder_->problem(problem);
}

void CaptureDecoder::readAhead()
{
    // Call only while nothing is held, because hold() replaces the item before it.
    const auto result = read();
    if (result != FrameSource::Result::End)
        hold(result);
}

CaptureDecoder::Stop CaptureDecoder::decode(const Pass &pass)
{
    // The held item was dated and counted when read, so it must not go through read() again. It
    // does not count towards maxItems, and if not due it stays held for a later pass.
    if (held_) {
        if (held_->result == FrameSource::Result::Problem) {
            handProblem(held_->problem);
        } else {
            if (!due(held_->block, pass))
                return Stop::NotDue;
            handBlock(held_->result, held_->block);
        }
        held_.reset();
    }
    for (std::size_t items = 0;; ++items) {
        if (pass.cancelled && *pass.cancelled)
            return Stop::Cancelled;
        // Tested before reading, so that a full pass never drops an item it has already taken from
        // the source.
        if (items == pass.maxItems)
            return Stop::PassFull;
        const auto result = read();
        if (result == FrameSource::Result::End)
            return Stop::End;
        if (result == FrameSource::Result::Problem) {
            handProblem(source_->problem());
            continue;
        }
        if (!due(block_, pass)) {
            hold(result);
            return Stop::NotDue;
        }
        handBlock(result, block_);
    }
}

CaptureDecoder::Stop CaptureDecoder::decode()
{
    return decode(Pass{});
}

void CaptureDecoder::finish()
{
    if (const auto offset = clock_->unconfirmed())
        reportUntrueTime(*offset);
    decoder_->finish();
}

} // namespace e1
