// SPDX-License-Identifier: Apache-2.0
#include "writer/chunkstream.h"

#include "e1/writer/capturewriter.h"
#include "e1/writer/frametime.h"

#include <algorithm>
#include <array>

namespace e1 {

namespace {
// Now and then the host polls late: a short chunk, then a long one.
constexpr double kLatePollShare = 0.02;
// The frames left behind stay pending and lengthen the next chunk: of 8 waiting, 4 go now and 12
// can go a millisecond later.
constexpr std::size_t kLatePollFrames = 4;

void check(bool written, const ChunkWriter &out)
{
    if (!written)
        throw CaptureWriteError(out.failure());
}

// Whether the frame falls within the fault's time.
bool covers(const FaultPlan &fault, std::int64_t frame)
{
    return frame >= framesOf(fault.at) && frame < framesOf(fault.at + fault.seconds);
}

// The two sides use the two endpoints, so the PBX side gets whichever one the network side does
// not have.
std::uint8_t endpointOf(Side side, std::uint8_t networkEndpoint)
{
    if (side == Side::Network)
        return networkEndpoint;
    return networkEndpoint == capture::kEndpointA ? capture::kEndpointB : capture::kEndpointA;
}
} // namespace

ChunkStream::ChunkStream(Timeline &timeline, const CapturePlan &plan, Side side, ChunkWriter &out,
                         std::uint32_t seed)
    : composer_(timeline, side, plan.faults, plan.crc4, plan.variant->lineCodes.idle), plan_(plan),
      out_(out), random_(seed), endpoint_(endpointOf(side, plan.networkEndpoint))
{
    // Only this side's faults are kept. The composer filters the plan's list for itself and
    // applies the faults of the line; those of the delivery are applied here.
    for (const FaultPlan &fault : plan.faults) {
        if (fault.side == side)
            faults_.push_back(fault);
    }
}

bool ChunkStream::during(FaultPlan::Kind kind, std::int64_t frame) const
{
    return std::any_of(faults_.begin(), faults_.end(), [&](const FaultPlan &fault) {
        return fault.kind == kind && covers(fault, frame);
    });
}

// True for a single millisecond, so the fault happens once: one planned for 0.0125 s is at frame
// 100 and strikes in millisecond 12.
bool ChunkStream::startsAt(FaultPlan::Kind kind, std::int64_t ms) const
{
    return std::any_of(faults_.begin(), faults_.end(), [&](const FaultPlan &fault) {
        return fault.kind == kind && framesOf(fault.at) / kFramesPerMs == ms;
    });
}

// A slip is measured by its count of frames, not by its seconds.
bool ChunkStream::dropped(std::int64_t frame) const
{
    return std::any_of(faults_.begin(), faults_.end(), [&](const FaultPlan &fault) {
        const std::int64_t from = framesOf(fault.at);
        return fault.kind == FaultPlan::Kind::Slip && frame >= from && frame < from + fault.frames;
    });
}

void ChunkStream::dropPending(std::int64_t next)
{
    pending_.clear();
    pendingFirst_ = next;
}

CaptureTime ChunkStream::arrival(CaptureTime lastFrameEnd)
{
    const CaptureTime stamp =
        lastFrameEnd + std::uniform_int_distribution<CaptureTime>(80, 900)(random_);
    // Stamps must rise even when a short chunk follows a long delay. A chunk ending at 1000 µs may
    // be stamped 1900; if the next ends at 1500 and draws 80, its 1580 becomes 1901.
    lastStamp_ = std::max(lastStamp_ + 1, stamp);
    return lastStamp_;
}

// Overlapping wrong times add up. The sum is applied after arrival() has put the stamps in order,
// so a planned shift can make them jump back.
CaptureTime ChunkStream::stampShift(std::int64_t frame) const
{
    CaptureTime shift = 0;
    for (const FaultPlan &fault : faults_) {
        if (fault.kind == FaultPlan::Kind::WrongTime && covers(fault, frame))
            shift += calls::fromSeconds(fault.shift);
    }
    return shift;
}

void ChunkStream::send(std::size_t frames, CaptureTime lastFrameEnd)
{
    if (frames == 0)
        return;
    const std::size_t bytes = frames * kFrameBytes;
    check(out_.writeFrames(arrival(lastFrameEnd) + stampShift(pendingFirst_), endpoint_,
                           static_cast<int>(pendingFirst_ % kMultiframeFrames),
                           std::span(pending_).first(bytes)),
          out_);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(bytes));
    pendingFirst_ += static_cast<std::int64_t>(frames);
}

// Has to be called for consecutive milliseconds from 0: the composer counts its frames by itself,
// and ms serves only to find the faults that start now.
void ChunkStream::millisecond(std::int64_t ms)
{
    const std::int64_t first = composer_.nextFrame();
    std::array<std::uint8_t, kFramesPerMs * kFrameBytes> made;
    composer_.compose(made);
    // Slipped frames are composed like the others, so the timeline and the CRC move on and only
    // the delivery lacks them.
    for (int i = 0; i < kFramesPerMs; ++i) {
        if (!dropped(first + i))
            pending_.insert(pending_.end(), made.begin() + i * kFrameBytes,
                            made.begin() + (i + 1) * kFrameBytes);
        else if (pending_.empty())
            ++pendingFirst_;
    }
    // The end of the last frame just made: millisecond 0 ends 8 frames of 125 µs, or 1000 µs,
    // after the start.
    const CaptureTime now = plan_.start + (first + kFramesPerMs) * kFrameMicros;
    // Tested first, so a USB error or damaged chunk due in the same millisecond is not written.
    // Frames held back by an earlier late poll are lost too.
    if (during(FaultPlan::Kind::NoData, first)) {
        dropPending(first + kFramesPerMs);
        return;
    }
    if (startsAt(FaultPlan::Kind::UsbError, ms)) {
        dropPending(first + kFramesPerMs);
        check(out_.writeUsbError(arrival(now), endpoint_), out_);
        return;
    }
    // The garbage comes on top: the millisecond's own chunk still follows it.
    if (startsAt(FaultPlan::Kind::DamagedChunk, ms)) {
        // A magic with nonsense behind it, as a damaged header looks.
        const std::array<std::uint8_t, 29> garbage{0x0D, 0x60, 0x15, 0xE1, 0xAB, 0xAB};
        check(out_.writeRaw(garbage), out_);
    }
    const std::size_t waiting = pending_.size() / kFrameBytes;
    std::size_t frames = waiting;
    if (std::bernoulli_distribution(kLatePollShare)(random_))
        frames = std::min(frames, kLatePollFrames);
    // The stamp is based on the last frame sent, not the last one made: with 4 of 8 held back,
    // that is 500 µs before now.
    send(frames, now - static_cast<CaptureTime>(waiting - frames) * kFrameMicros);
}

} // namespace e1
