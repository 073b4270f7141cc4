// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "calls/listeningchannels.h"
#include "decoder/spandecoder.h"
#include "e1/capture/framesource.h"
#include "e1/decoder/decoderoptions.h"
#include "e1/decoder/decodersink.h"

#include <array>
#include <optional>

namespace e1 {

// Decodes one trunk, both directions, block by block, in the order the
// capture holds them. Feed it what a FrameSource reads as it comes (as
// CaptureDecoder does); finish() at the end of the capture reports the calls
// still open.
class TrunkDecoder final
{
public:
    TrunkDecoder(const DecoderOptions &options, DecoderReports &sink);
    TrunkDecoder(const TrunkDecoder &) = delete;
    TrunkDecoder &operator=(const TrunkDecoder &) = delete;

    void frames(const FrameBlock &block);
    // Data of the block's direction was lost before its time.
    void gap(const FrameBlock &block);
    // Damage or a truncated end, reported as an error event.
    void problem(const ReadProblem &problem);
    void finish();

private:
    void noteTime(CaptureTime time);
    SpanDecoder &span(Side side) { return side == Side::Network ? network_ : pbx_; }
    void watchForSilentSide(Side heard, CaptureTime time);

    DecoderOptions options_;
    DecoderReports &sink_;
    ListeningChannels listening_;
    RecentFramesBySide recent_;
    MfBlockJudges judges_;
    ChannelTrackers channels_;
    SpanDecoder network_;
    SpanDecoder pbx_;
    CaptureTime lastTime_ = 0;
    std::optional<CaptureTime> firstTime_;
    std::array<std::optional<CaptureTime>, 2> lastHeard_;
    std::array<bool, 2> silent_{};
};

} // namespace e1
