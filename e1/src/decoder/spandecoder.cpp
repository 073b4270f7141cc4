// SPDX-License-Identifier: Apache-2.0
#include "decoder/spandecoder.h"

#include <algorithm>

namespace e1 {

namespace {
// Out of alignment this long, with a signal, is an alarm.
constexpr int kFramesBeforeFrameAlarm = 16;

// CRC-4 errors are told at most this often.
constexpr CaptureTime kCrcErrorsInterval = 1'000'000;

// Each alarm's bit in the state word is its code.
constexpr unsigned kMultiframeAlarms =
    static_cast<unsigned>(alarm::Multiframe | alarm::Timeslot16AlarmIndication);
} // namespace

// Only references are kept, so the sink, channels, listening list and recent frames must outlive
// this object.
SpanDecoder::SpanDecoder(Side side, DecoderReports &sink, ChannelTrackers &channels,
                         ListeningChannels &listening, RecentFrames &recent)
    : side_(side), sink_(sink), channels_(channels), listening_(listening), recent_(recent)
{
}

void SpanDecoder::emitAlarm(int code, bool on, CaptureTime time, std::string text)
{
    sink_.event({EventKind::Alarm, time, 0, side_, code, on, std::move(text), 0});
}

void SpanDecoder::countCrcErrors()
{
    // Adds only what is new: with 5 errors on the monitor and 3 seen, 2 more become untold.
    // Whoever restarts the monitor must call this first and then zero crcSeen_, or errors are lost
    // or the difference goes wrong.
    crcUntold_ += crc4_.errors() - crcSeen_;
    crcSeen_ = crc4_.errors();
}

void SpanDecoder::reportCrcErrors(CaptureTime time)
{
    countCrcErrors();
    // The first errors are told at once. Later ones pile up in crcUntold_ until a block comes at
    // least a second after the last report.
    if (crcUntold_ <= 0 || (crcToldAt_ && time - *crcToldAt_ < kCrcErrorsInterval))
        return;
    // The reported count is capped, and what exceeds the cap is dropped when crcUntold_ is cleared
    // below.
    const int count = static_cast<int>(std::min<long long>(crcUntold_, 32767));
    sink_.event({EventKind::Alarm, time, 0, side_, alarm::Crc4Errors, true,
                 std::to_string(count) + " errored blocks", count});
    crcUntold_ = 0;
    crcToldAt_ = time;
}

unsigned SpanDecoder::alarmState(unsigned previous) const
{
    unsigned state = 0;
    const bool loss = monitor_.lossOfSignal();
    // Loss of signal hides the alarm indication, so the two are never raised together.
    const bool indication = !loss && monitor_.alarmIndication();
    if (loss)
        state |= alarm::LossOfSignal;
    if (indication)
        state |= alarm::AlarmIndication;
    if (unframed_ >= kFramesBeforeFrameAlarm)
        state |= alarm::FrameAlignment;
    if (aligner_.remoteAlarm())
        state |= alarm::RemoteAlarm;
    // Out of frame alignment TS16 cannot be read: its alarms stay as they were.
    if (!wasAligned_) {
        state |= previous & kMultiframeAlarms;
    } else {
        if (cas_.multiframeAlarm())
            state |= alarm::Multiframe;
        if (cas_.alarmIndication())
            state |= alarm::Timeslot16AlarmIndication;
    }
    return state;
}

void SpanDecoder::reportAlarms(unsigned state, CaptureTime time)
{
    unsigned changed = state ^ alarms_;
    alarms_ = state;
    while (changed) {
        // Isolates the lowest changed bit, so alarms are told in ascending order of code: 0b0110
        // gives 0b0010, then 0b0100. A bit that is clear in the new state is told as switched off.
        const unsigned bit = changed & -changed;
        changed &= changed - 1;
        emitAlarm(static_cast<int>(bit), (state & bit) != 0, time);
    }
}

void SpanDecoder::hearVoice(VoiceRun &run, int end)
{
    // end is exclusive: start 3 and end 8 give five frames, the first dated three frames after
    // firstTime. Moving start to end makes each frame heard once, and a call with nothing new does
    // nothing.
    const int count = end - run.start;
    if (count <= 0)
        return;
    const std::uint8_t *first = run.frames + run.start * kFrameBytes;
    const CaptureTime firstTime = run.firstTime + run.start * kFrameMicros;
    run.start = end;
    recent_.add(first, count, firstTime);
    heard_.clear();
    // Here the channels only collect signals; hear() waits until all have done so. A signal in
    // frame 3 of a later channel thus comes before one in frame 5 of an earlier channel.
    for (const int channel : listening_.list())
        channels_[channel]->voice(side_, first + timeslotOfChannel(channel), count, firstTime,
                                  heard_);
    // Each channel's signals came in frame order, the channels in the order
    // each frame's samples are taken.
    std::stable_sort(heard_.begin(), heard_.end(),
                     [](const auto &a, const auto &b) { return a.frame < b.frame; });
    for (const auto &signal : heard_)
        channels_[signal.channel]->hear(side_, signal.onset);
}

template <FrameBlock::Framing framing> void SpanDecoder::frame(VoiceRun &run, int index)
{
    const std::uint8_t *frame = run.frames + index * kFrameBytes;
    const CaptureTime time = run.firstTime + index * kFrameMicros;
    // Frames aligned by their source have no alignment to find, and no
    // line to watch.
    bool aligned = true;
    if constexpr (framing == FrameBlock::Framing::Line) {
        monitor_.push(frame);
        aligned = aligner_.push(frame[0]);
        // The CRC-4 monitor sees only aligned frames. When it returns true the alignment is given
        // up, and this same frame is then handled as unaligned.
        if (aligned && crc4_.push(frame, aligner_.alignmentFrame())) {
            aligner_.reset();
            aligned = false;
        }
    }
    if (aligned) {
        CasReceiver::Changes changes;
        const int count = cas_.push(frame[16], time, changes);
        // The channels hear this frame with their new line state.
        if (count > 0)
            hearVoice(run, index);
        for (int i = 0; i < count; ++i)
            channels_[changes[i].channel]->lineChange(side_, changes[i].abcd, changes[i].since,
                                                      changes[i].initial);
    } else {
        // Frames before this one are still heard. Starting the run after it keeps unaligned frames
        // out of the voice samples.
        hearVoice(run, index);
        run.start = index + 1;
        // Done once, on the first frame out of alignment. Errors are counted before the restart,
        // which starts the monitor's count again.
        if (wasAligned_) {
            cas_.restart();
            countCrcErrors();
            crc4_.restart();
            crcSeen_ = 0;
        }
    }
    wasAligned_ = aligned;
    const bool signal = !monitor_.lossOfSignal() && !monitor_.alarmIndication();
    // Counts consecutive unaligned frames with a signal present; alignment or a lost signal sets
    // it back to 0. It stops at the alarm threshold, so it cannot overflow.
    unframed_ = aligned || !signal ? 0 : std::min(unframed_ + 1, kFramesBeforeFrameAlarm);
    if (const unsigned state = alarmState(alarms_); state != alarms_) {
        // This frame belongs to the voice heard before the alarm, hence index + 1.
        hearVoice(run, index + 1);
        reportAlarms(state, time);
    }
}

template <FrameBlock::Framing framing>
void SpanDecoder::block(std::span<const std::uint8_t> frames, CaptureTime blockTime)
{
    const auto count = static_cast<int>(frames.size() / kFrameBytes);
    // blockTime is the time of the last frame. In a block of 8, the first frame lies 7 frame times
    // earlier and a slip is dated 8 earlier, just ahead of it.
    if (const int missing = slips_.push(blockTime, count))
        emitAlarm(alarm::Slip, true, blockTime - count * kFrameMicros,
                  std::to_string(missing) + " frames missing");
    VoiceRun run{frames.data(), blockTime - (count - 1) * kFrameMicros};
    for (int i = 0; i < count; ++i)
        frame<framing>(run, i);
    hearVoice(run, count);
    reportCrcErrors(blockTime);
}

void SpanDecoder::frames(std::span<const std::uint8_t> frames, CaptureTime blockTime)
{
    block<FrameBlock::Framing::Line>(frames, blockTime);
}

void SpanDecoder::alignedFrames(std::span<const std::uint8_t> frames, CaptureTime blockTime)
{
    block<FrameBlock::Framing::TimeslotsOnly>(frames, blockTime);
}

void SpanDecoder::dataLost()
{
    slips_.restart();
    aligner_.reset();
    countCrcErrors();
    crc4_.restart();
    crcSeen_ = 0;
    cas_.restart();
    // Until alignment returns, alarmState() keeps the TS16 alarms as they were, and frame() does
    // not restart the receivers a second time.
    wasAligned_ = false;
}

void SpanDecoder::gap(CaptureTime time, std::string_view what)
{
    dataLost();
    sink_.event(
        {EventKind::Error, time, 0, side_, error::UsbDataLost, false, std::string(what), 0});
}

void SpanDecoder::setNoData(bool noData, CaptureTime time)
{
    // Must come before alarmState() below, which reads the monitor to decide on loss of signal.
    monitor_.setNoData(noData);
    // The frames that did not come are lost signal, not slips, nor CRC-4
    // errors of the submultiframe they cut.
    if (!noData) {
        slips_.restart();
        countCrcErrors();
        crc4_.restart();
        crcSeen_ = 0;
    }
    reportAlarms(alarmState(alarms_), time);
}

} // namespace e1
