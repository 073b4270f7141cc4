// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "calls/channeltracker.h"
#include "calls/listeningchannels.h"
#include "e1/decoder/decodersink.h"
#include "framing/crc4monitor.h"
#include "framing/framealigner.h"
#include "framing/linemonitor.h"
#include "framing/slipdetector.h"
#include "signalling/casreceiver.h"

#include <array>
#include <memory>
#include <span>
#include <string_view>

namespace e1 {

using ChannelTrackers = std::array<std::unique_ptr<ChannelTracker>, kChannels + 1>;

// One direction of the trunk: frames in, alarms out, TS16 states and voice
// samples on to the channels.
class SpanDecoder final
{
public:
    SpanDecoder(Side side, DecoderSink &sink, ChannelTrackers &channels,
                ListeningChannels &listening);

    // The frames of one block; blockTime is when the block arrived.
    void frames(std::span<const std::uint8_t> frames, CaptureTime blockTime);
    // The capturing hardware lost data (the tracer's USB error): error 101,
    // what tells how in the source's words.
    void gap(CaptureTime time, std::string_view what);
    // Frames went missing knowingly (a gap, a damaged record): find the
    // frame and multiframe again without raising alarms or slips.
    void dataLost();
    void setNoData(bool noData, CaptureTime time);

private:
    // Frames of a block whose voice samples the channels have not heard yet:
    // each channel takes its samples of a run of frames in one go, before
    // anything that changes what it listens for (a line signal, the end of
    // alignment) and before an alarm, so that events keep the frames' order.
    struct VoiceRun
    {
        const std::uint8_t *frames = nullptr;
        CaptureTime firstTime = 0; // of the block's first frame
        int start = 0;             // the run's first frame in the block
    };

    void frame(VoiceRun &run, int index);
    // The run's frames before end, to every listening channel.
    void hearVoice(VoiceRun &run, int end);
    unsigned alarmState(unsigned previous) const;
    void reportAlarms(unsigned state, CaptureTime time);
    void emitAlarm(int code, bool on, CaptureTime time, std::string text = {});

    Side side_;
    DecoderSink &sink_;
    ChannelTrackers &channels_;
    ListeningChannels &listening_;
    LineMonitor monitor_;
    FrameAligner aligner_;
    Crc4Monitor crc4_;
    CasReceiver cas_;
    SlipDetector slips_;
    bool wasAligned_ = false;
    // Frames out of alignment while there was a signal to align to.
    int unframed_ = 0;
    unsigned alarms_ = 0;
    ChannelTracker::HeardSignals heard_;
};

} // namespace e1
