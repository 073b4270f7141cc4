// SPDX-License-Identifier: Apache-2.0
#include "decoder/spandecoder.h"

#include <algorithm>

namespace e1 {

namespace {
// Out of alignment this long, with a signal, is an alarm.
constexpr int kFramesBeforeFrameAlarm = 16;

// Each alarm's bit in the state word is its code.
constexpr unsigned kMultiframeAlarms =
    static_cast<unsigned>(alarm::Multiframe | alarm::Timeslot16AlarmIndication);
} // namespace

SpanDecoder::SpanDecoder(Side side, DecoderReports &sink, ChannelTrackers &channels,
                         ListeningChannels &listening)
    : side_(side), sink_(sink), channels_(channels), listening_(listening)
{
}

void SpanDecoder::emitAlarm(int code, bool on, CaptureTime time, std::string text)
{
    sink_.event({EventKind::Alarm, time, 0, side_, code, on, std::move(text)});
}

unsigned SpanDecoder::alarmState(unsigned previous) const
{
    unsigned state = 0;
    const bool loss = monitor_.lossOfSignal();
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
        const unsigned bit = changed & -changed;
        changed &= changed - 1;
        emitAlarm(static_cast<int>(bit), (state & bit) != 0, time);
    }
}

void SpanDecoder::hearVoice(VoiceRun &run, int end)
{
    const int count = end - run.start;
    if (count <= 0)
        return;
    const std::uint8_t *first = run.frames + run.start * kFrameBytes;
    const CaptureTime firstTime = run.firstTime + run.start * kFrameMicros;
    run.start = end;
    heard_.clear();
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

inline void SpanDecoder::signalling(VoiceRun &run, int index, std::uint8_t ts16, CaptureTime time)
{
    CasReceiver::Changes changes;
    const int count = cas_.push(ts16, time, changes);
    if (count > 0)
        hearVoice(run, index);
    for (int i = 0; i < count; ++i)
        channels_[changes[i].channel]->lineChange(side_, changes[i].abcd, changes[i].since,
                                                  changes[i].initial);
}

inline void SpanDecoder::noteAlarms(VoiceRun &run, int index, CaptureTime time)
{
    if (const unsigned state = alarmState(alarms_); state != alarms_) {
        hearVoice(run, index + 1);
        reportAlarms(state, time);
    }
}

void SpanDecoder::frame(VoiceRun &run, int index)
{
    const std::uint8_t *frame = run.frames + index * kFrameBytes;
    const CaptureTime time = run.firstTime + index * kFrameMicros;
    monitor_.push(frame);
    bool aligned = aligner_.push(frame[0]);
    if (aligned && crc4_.push(frame, aligner_.alignmentFrame())) {
        aligner_.reset();
        aligned = false;
    }
    if (aligned) {
        signalling(run, index, frame[16], time);
    } else {
        hearVoice(run, index);
        run.start = index + 1;
        if (wasAligned_) {
            cas_.restart();
            crc4_.restart();
        }
    }
    wasAligned_ = aligned;
    const bool signal = !monitor_.lossOfSignal() && !monitor_.alarmIndication();
    unframed_ = aligned || !signal ? 0 : std::min(unframed_ + 1, kFramesBeforeFrameAlarm);
    noteAlarms(run, index, time);
}

void SpanDecoder::alignedFrame(VoiceRun &run, int index)
{
    const CaptureTime time = run.firstTime + index * kFrameMicros;
    signalling(run, index, run.frames[index * kFrameBytes + 16], time);
    wasAligned_ = true;
    unframed_ = 0;
    noteAlarms(run, index, time);
}

template <void (SpanDecoder::*step)(SpanDecoder::VoiceRun &, int)>
void SpanDecoder::block(std::span<const std::uint8_t> frames, CaptureTime blockTime)
{
    const auto count = static_cast<int>(frames.size() / kFrameBytes);
    if (const int missing = slips_.push(blockTime, count))
        emitAlarm(alarm::Slip, true, blockTime - count * kFrameMicros,
                  std::to_string(missing) + " frames missing");
    VoiceRun run{frames.data(), blockTime - (count - 1) * kFrameMicros};
    for (int i = 0; i < count; ++i)
        (this->*step)(run, i);
    hearVoice(run, count);
}

void SpanDecoder::frames(std::span<const std::uint8_t> frames, CaptureTime blockTime)
{
    block<&SpanDecoder::frame>(frames, blockTime);
}

void SpanDecoder::alignedFrames(std::span<const std::uint8_t> frames, CaptureTime blockTime)
{
    block<&SpanDecoder::alignedFrame>(frames, blockTime);
}

void SpanDecoder::dataLost()
{
    slips_.restart();
    aligner_.reset();
    crc4_.restart();
    cas_.restart();
    wasAligned_ = false;
}

void SpanDecoder::gap(CaptureTime time, std::string_view what)
{
    dataLost();
    sink_.event({EventKind::Error, time, 0, side_, error::UsbDataLost, false, std::string(what)});
}

void SpanDecoder::setNoData(bool noData, CaptureTime time)
{
    monitor_.setNoData(noData);
    // The frames that did not come are lost signal, not slips.
    if (!noData)
        slips_.restart();
    reportAlarms(alarmState(alarms_), time);
}

} // namespace e1
