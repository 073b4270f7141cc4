// SPDX-License-Identifier: Apache-2.0
#include "decoder/trunkdecoder.h"

#include <algorithm>

namespace e1 {

namespace {
// A direction without a block for this long has lost its signal.
constexpr CaptureTime kNoDataTimeout = calls::milliseconds(100);
} // namespace

TrunkDecoder::TrunkDecoder(const DecoderOptions &options, DecoderReports &sink)
    : options_(options), sink_(sink),
      network_(Side::Network, sink, channels_, listening_, recent_.of(Side::Network)),
      pbx_(Side::Pbx, sink, channels_, listening_, recent_.of(Side::Pbx))
{
    // The spans already hold a reference to channels_, whose pointers are filled only here.
    // Channels count from 1, so entry 0 stays null and must not be used.
    for (int channel = 1; channel <= kChannels; ++channel)
        channels_[channel] = std::make_unique<ChannelTracker>(channel, options_, sink_, listening_,
                                                              recent_, judges_);
}

void TrunkDecoder::watchForSilentSide(Side heard, CaptureTime time)
{
    const int index = sideIndex(heard);
    lastHeard_[index] = time;
    // The returning direction is cleared before its frames are decoded, so they are not read under
    // a loss of signal.
    if (silent_[index]) {
        silent_[index] = false;
        span(heard).setNoData(false, time);
    }
    const Side other = otherSide(heard);
    const int otherIndex = sideIndex(other);
    // Silence is noticed only when the other direction delivers a block. A direction not heard yet
    // is measured from the first time noted.
    const CaptureTime since = lastHeard_[otherIndex].value_or(*firstTime_);
    if (!silent_[otherIndex] && time - since > kNoDataTimeout) {
        silent_[otherIndex] = true;
        // Dated when the time-out ran out, not when it was noticed: last heard at 1,000,000 and
        // noticed at 1,150,000, the loss is told at 1,100,000.
        span(other).setNoData(true, since + kNoDataTimeout);
    }
}

void TrunkDecoder::noteTime(CaptureTime time)
{
    // Sets lastTime_ outright, since after a file change the new recording may start at an earlier
    // time.
    if (!firstTime_) {
        firstTime_ = time;
        lastTime_ = time;
    }
    lastTime_ = std::max(lastTime_, time);
}

void TrunkDecoder::frames(const FrameBlock &block)
{
    noteTime(block.time);
    // Comes before the check for empty frames, so an empty block still counts as a sign of life.
    watchForSilentSide(block.side, block.time);
    if (block.frames.empty())
        return;
    if (block.framing == FrameBlock::Framing::Line)
        span(block.side).frames(block.frames, block.time);
    else
        span(block.side).alignedFrames(block.frames, block.time);
    for (const int channel : listening_.list())
        channels_[channel]->afterBlock(block.time);
}

void TrunkDecoder::gap(const FrameBlock &block)
{
    noteTime(block.time);
    span(block.side).gap(block.time, block.lost);
}

void TrunkDecoder::problem(const ReadProblem &problem)
{
    const bool changed = problem.kind == ReadProblem::Kind::FileChanged;
    // A problem carries no direction or time, so it is told for the network side at the latest
    // time noted.
    sink_.event({EventKind::Error, lastTime_, 0, Side::Network,
                 changed ? error::CaptureFileChanged : error::DamagedCapture, false,
                 problem.message, 0});
    // A stamp that lies loses no frame.
    if (problem.kind == ReadProblem::Kind::ImplausibleTime)
        return;
    // Whose frames were in the damaged record cannot be told.
    network_.dataLost();
    pbx_.dataLost();
    // What comes next is the start of another recording, on a clock of its own.
    if (changed) {
        // silent_ is kept, so a direction marked silent is still cleared by its first new block.
        firstTime_.reset();
        lastHeard_ = {};
    }
}

void TrunkDecoder::finish()
{
    for (int channel = 1; channel <= kChannels; ++channel)
        channels_[channel]->finish();
}

} // namespace e1
