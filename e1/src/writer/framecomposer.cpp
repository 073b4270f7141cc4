// SPDX-License-Identifier: Apache-2.0
#include "writer/framecomposer.h"

#include "e1/writer/frametime.h"
#include "framing/timeslotzero.h"
#include "spandspheaders.h"

#include <algorithm>
#include <cstring>

namespace e1 {

namespace {
// Builds the 32-byte frames of one side from the timeline, in strict order. compose() first lays
// down the voice of a whole block, then finishes frame by frame with TS0, TS16 and the line
// faults, and feeds each finished frame to the CRC that the next submultiframe will carry. Line
// signals and clips are consumed on the way, so no frame can be made twice.
constexpr std::uint8_t kMultiframeWord = 0x0B; // 0000 x y x x: no remote alarm, spare bits 1
constexpr int kSubmultiframeFrames = 8;
// Si bits of the odd frames: the CRC-4 multiframe word 001011, then E bits (no error).
constexpr std::array<std::uint8_t, 8> kOddFrameSiBits = {0, 0, 1, 0, 1, 1, 1, 1};

} // namespace

FrameComposer::FrameComposer(Timeline &timeline, Side side, const std::vector<FaultPlan> &faults,
                             bool crc4, std::uint8_t idle)
    : timeline_(timeline), side_(side), crc4_(crc4)
{
    // Times become frame ranges that include from and exclude to.
    for (const FaultPlan &fault : faults) {
        if (fault.side == side)
            faults_.push_back({fault.kind, framesOf(fault.at), framesOf(fault.at + fault.seconds)});
    }
    abcd_.fill(idle);
}

bool FrameComposer::faulty(FaultPlan::Kind kind, std::int64_t frame) const
{
    return std::any_of(faults_.begin(), faults_.end(), [&](const FaultSpan &fault) {
        return fault.kind == kind && frame >= fault.from && frame < fault.to;
    });
}

// Frames must be asked for in rising order, since steps are removed once applied. A channel has
// its turn every 16 frames: a change at frame 2 on channel 1 goes out in frame 17, and of several
// changes between two turns only the last is seen.
std::uint8_t FrameComposer::abcdAt(int channel, std::int64_t frame)
{
    auto &steps = timeline_.lane(channel, side_).steps;
    for (; !steps.empty() && steps.front().frame <= frame; steps.pop_front())
        abcd_[channel] = steps.front().abcd;
    return abcd_[channel];
}

std::uint8_t FrameComposer::timeslotZero(std::int64_t frame, bool remoteAlarm)
{
    const int position = static_cast<int>(frame % kMultiframeFrames);
    // Each submultiframe of 8 frames carries the CRC of the one before it, so the finished value
    // is set aside here before counting starts anew.
    if (position % kSubmultiframeFrames == 0) {
        crcToSend_ = crc_.value();
        crc_.reset();
    }
    if (position % 2 == 0) {
        // The four CRC bits go out highest first in the even frames: 1010 gives 1, 0, 1, 0 in
        // frames 0, 2, 4 and 6, and the next value starts at frame 8.
        const int bit = (position % kSubmultiframeFrames) / 2;
        const auto c = static_cast<std::uint8_t>(crc4_ ? (crcToSend_ >> (3 - bit)) & 1 : 1);
        return static_cast<std::uint8_t>(c << 7 | ts0::kAlignmentWord);
    }
    const std::uint8_t si = crc4_ ? kOddFrameSiBits[position / 2] : 1;
    return static_cast<std::uint8_t>(si << 7 | ts0::kNonAlignmentBit |
                                     (remoteAlarm ? ts0::kRemoteAlarmBit : 0) | ts0::kNationalBits);
}

std::uint8_t FrameComposer::timeslotSixteen(std::int64_t frame)
{
    const int position = static_cast<int>(frame % kMultiframeFrames);
    if (position == 0)
        return faulty(FaultPlan::Kind::MultiframeLoss, frame) ? 0xFF : kMultiframeWord;
    // Frame 1 carries channels 1 and 16, frame 15 channels 15 and 30.
    return static_cast<std::uint8_t>(abcdAt(position, frame) << 4 | abcdAt(position + 15, frame));
}

void FrameComposer::voice(std::int64_t first, int count, std::span<std::uint8_t> frames)
{
    const std::int64_t last = first + count;
    linear_.resize(static_cast<std::size_t>(count));
    for (int channel = 1; channel <= kChannels; ++channel) {
        const int timeslot = timeslotOfChannel(channel);
        for (int i = 0; i < count; ++i)
            frames[static_cast<std::size_t>(i) * kFrameBytes + static_cast<std::size_t>(timeslot)] =
                kIdleALaw;
        auto &clips = timeline_.lane(channel, side_).clips;
        while (!clips.empty() && clips.front().to <= first)
            clips.pop_front();
        // Stops at the first clip that starts after this block, which relies on clips being queued
        // by start. Where two overlap, the later one in the queue replaces the earlier; they are
        // not mixed.
        for (std::size_t c = 0; c < clips.size() && clips[c].from < last; ++c) {
            const std::int64_t from = std::max(first, clips[c].from);
            const std::int64_t to = std::min(last, clips[c].to);
            // A clip that is over can still be queued behind a longer one.
            if (to <= from)
                continue;
            const auto samples = std::span(linear_).first(static_cast<std::size_t>(to - from));
            // fill() is told no position, so the source has to go on from where the last block
            // left it. For a clip from frame 804 and a block of 800 to 807, it gives 4 samples.
            clips[c].source->fill(samples);
            for (std::int64_t frame = from; frame < to; ++frame)
                frames[static_cast<std::size_t>((frame - first) * kFrameBytes + timeslot)] =
                    linear_to_alaw(samples[static_cast<std::size_t>(frame - from)]);
        }
    }
}

void FrameComposer::finishFrame(std::int64_t frame, std::uint8_t *bytes)
{
    // Called even when a fault overwrites the byte below, because it also moves the CRC from one
    // submultiframe to the next.
    bytes[0] = timeslotZero(frame, faulty(FaultPlan::Kind::RemoteAlarm, frame));
    if (faulty(FaultPlan::Kind::FrameLoss, frame))
        bytes[0] = 0x00;
    // During this alarm the ABCD steps stay on the timeline; a channel's first turn afterwards
    // catches up with the latest.
    bytes[16] = faulty(FaultPlan::Kind::Timeslot16Alarm, frame) ? 0xFF : timeslotSixteen(frame);
    // Loss of signal wins over alarm indication when both are planned.
    if (faulty(FaultPlan::Kind::LossOfSignal, frame))
        std::memset(bytes, 0x00, kFrameBytes);
    else if (faulty(FaultPlan::Kind::AlarmIndication, frame))
        std::memset(bytes, 0xFF, kFrameBytes);
    // The C bits themselves count as zeros.
    const bool alignmentFrame = frame % 2 == 0;
    // Comes last so that the CRC covers the bytes as sent, faults included.
    crc_.addFrame(bytes, alignmentFrame ? bytes[0] & ts0::kAlignmentMask : bytes[0]);
}

void FrameComposer::compose(std::span<std::uint8_t> frames)
{
    const int count = static_cast<int>(frames.size() / kFrameBytes);
    voice(next_, count, frames);
    for (int i = 0; i < count; ++i)
        finishFrame(next_ + i, frames.data() + i * kFrameBytes);
    next_ += count;
}

} // namespace e1
