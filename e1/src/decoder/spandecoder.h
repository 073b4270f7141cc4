// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "calls/channeltracker.h"
#include "calls/listeningchannels.h"
#include "calls/recentframes.h"
#include "e1/capture/framesource.h"
#include "e1/decoder/decodersink.h"
#include "framing/crc4monitor.h"
#include "framing/framealigner.h"
#include "framing/linemonitor.h"
#include "framing/slipdetector.h"
#include "signalling/casreceiver.h"

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace e1 {

using ChannelTrackers = std::array<std::unique_ptr<ChannelTracker>, kChannels + 1>;

// One direction of the trunk: frames in, alarms out, TS16 states and voice
// samples on to the channels.
class SpanDecoder final
{
public:
    // recent keeps this direction's frames as they are heard.
    SpanDecoder(Side side, DecoderReports &sink, ChannelTrackers &channels,
                ListeningChannels &listening, RecentFrames &recent);

    // The frames of one block as the line carries them, TS0 and all;
    // blockTime is when the block arrived.
    void frames(std::span<const std::uint8_t> frames, CaptureTime blockTime);
    // The frames of one block of a source that carries only the timeslots:
    // each frame aligned to them, TS0 carrying nothing. There is no frame
    // alignment to find nor CRC-4 to check, and no line to watch: no
    // framing, remote or line alarm comes of them (loss of signal only
    // when no data comes, setNoData). TS16 is read as in frames().
    void alignedFrames(std::span<const std::uint8_t> frames, CaptureTime blockTime);
    // The capturing hardware lost data (the tracer's USB error): error 101,
    // with what in the source's words.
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

    // One block's frames, as framing says they come.
    template <FrameBlock::Framing framing>
    void block(std::span<const std::uint8_t> frames, CaptureTime blockTime);
    // A frame of the line, aligned here by its TS0; or one aligned to its
    // timeslots by its source.
    template <FrameBlock::Framing framing> void frame(VoiceRun &run, int index);
    // The run's frames before end, to the recent frames and every listening
    // channel.
    void hearVoice(VoiceRun &run, int end);
    unsigned alarmState(unsigned previous) const;
    void reportAlarms(unsigned state, CaptureTime time);
    void emitAlarm(int code, bool on, CaptureTime time, std::string text = {});
    // The CRC-4 monitor's errors since the last look, before it restarts.
    void countCrcErrors();
    // Tells the errors counted once a second has passed since the last.
    void reportCrcErrors(CaptureTime time);

    Side side_;
    DecoderReports &sink_;
    ChannelTrackers &channels_;
    ListeningChannels &listening_;
    RecentFrames &recent_;
    LineMonitor monitor_;
    FrameAligner aligner_;
    Crc4Monitor crc4_;
    CasReceiver cas_;
    SlipDetector slips_;
    // The last frame lay in frame alignment (as frames aligned by their
    // source always do): TS16 can be read.
    bool wasAligned_ = false;
    // Frames out of alignment while there was a signal to align to.
    int unframed_ = 0;
    unsigned alarms_ = 0;
    // The monitor's errors already counted, those not told yet, and when
    // they were last told.
    long long crcSeen_ = 0;
    long long crcUntold_ = 0;
    std::optional<CaptureTime> crcToldAt_;
    ChannelTracker::HeardSignals heard_;
};

} // namespace e1
