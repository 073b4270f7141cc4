// SPDX-License-Identifier: Apache-2.0
#include "e1/writer/capturestream.h"

#include "capture/chunkwriter.h"
#include "e1/writer/capturewriter.h"
#include "e1/writer/frametime.h"
#include "writer/callscripter.h"
#include "writer/chunkstream.h"

#include <cerrno>
#include <cstring>

namespace e1 {

namespace {
// Writes a timeline to a capture file one millisecond at a time, with the two sides' chunk streams
// going in random order. written_ counts the milliseconds already out; what lies before it is
// final, so play() refuses a call that starts earlier, while later calls can still be added
// between runs of writeUntil(). finish() or finishAt() writes the rest and closes the file.
// Failures to write surface as CaptureWriteError.
constexpr double kTrailingSeconds = 0.5;

CapturePlan withoutCalls(const CapturePlan &plan)
{
    CapturePlan settings = plan;
    settings.calls.clear();
    return settings;
}

std::unique_ptr<ChunkWriter> created(const std::filesystem::path &path,
                                     CaptureStream::Creation creation)
{
    auto out = creation == CaptureStream::Creation::New ? ChunkWriter::create(path)
                                                        : ChunkWriter::replace(path);
    if (out)
        return out;
    if (errno == EEXIST)
        throw CaptureWriteError(path.string() + " exists already");
    throw CaptureWriteError("cannot create " + path.string() + ": " + std::strerror(errno));
}
} // namespace

// The scripter and both streams work on this object's own timeline_, so calls played later reach
// the streams. Each stream gets a seed of its own, which keeps their random delays from running in
// step.
CaptureStream::CaptureStream(const CapturePlan &plan, const std::filesystem::path &path,
                             Timeline placed, Creation creation)
    : plan_(withoutCalls(plan)), timeline_(std::move(placed)),
      scripter_(std::make_unique<CallScripter>(timeline_, plan_.start, plan_.seed, *plan_.variant)),
      out_(created(path, creation)),
      network_(std::make_unique<ChunkStream>(timeline_, plan_, Side::Network, *out_,
                                             plan_.seed * 2 + 1)),
      pbx_(std::make_unique<ChunkStream>(timeline_, plan_, Side::Pbx, *out_, plan_.seed * 2 + 2)),
      order_(plan_.seed)
{
}

CaptureStream::~CaptureStream() = default;

// With written_ at 500 and 8 frames to a millisecond, a call may start at frame 4000 but not at
// 3999.
WrittenCall CaptureStream::play(const CallPlan &call)
{
    // What is written can no longer change.
    if (framesOf(call.at) < written_ * kFramesPerMs)
        throw std::invalid_argument("a call cannot start before what is written");
    return scripter_->play(call);
}

void CaptureStream::writeMilliseconds(std::int64_t until)
{
    for (; written_ < until; ++written_) {
        const bool networkFirst = std::bernoulli_distribution(0.5)(order_);
        (networkFirst ? network_ : pbx_)->millisecond(written_);
        // Marks where the second side's output begins, the place finish() needs for cutting a
        // truncated capture.
        lastChunkStart_ = out_->size();
        (networkFirst ? pbx_ : network_)->millisecond(written_);
    }
}

void CaptureStream::writeUntil(std::int64_t frame)
{
    // Rounds down, so frames of an unfinished millisecond wait: frame 4007 writes 500 ms, up to
    // frame 3999.
    writeMilliseconds(frame / kFramesPerMs);
    if (!out_->flush())
        throw CaptureWriteError(out_->failure());
}

void CaptureStream::finish()
{
    const std::int64_t frames =
        plan_.seconds > 0 ? framesOf(plan_.seconds) : timeline_.end() + framesOf(kTrailingSeconds);
    // Rounds up so that the last frames are not lost: 4001 frames make 501 ms.
    writeMilliseconds((frames + kFramesPerMs - 1) / kFramesPerMs);
    // Cuts halfway into what the second side wrote last: from 1000 to 1101 bytes leaves 1050.
    if (plan_.truncated)
        out_->truncate(lastChunkStart_ + (out_->size() - lastChunkStart_) / 2);
    if (!out_->close())
        throw CaptureWriteError(out_->failure());
}

// Ends at the given frame, whatever length or truncation the plan asks for.
void CaptureStream::finishAt(std::int64_t frame)
{
    writeMilliseconds((frame + kFramesPerMs - 1) / kFramesPerMs);
    if (!out_->close())
        throw CaptureWriteError(out_->failure());
}

} // namespace e1
