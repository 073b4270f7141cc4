// SPDX-License-Identifier: Apache-2.0
#include "calls/channeltracker.h"

#include "e1/signalling/mfsignal.h"

#include <algorithm>

namespace e1 {

ChannelTracker::ChannelTracker(int channel, const DecoderOptions &options, DecoderReports &sink,
                               ListeningChannels &listening, const RecentFramesBySide &recent,
                               MfBlockJudges &judges)
    : channel_(channel), options_(options), sink_(sink), listening_(listening), recent_(recent),
      line_(options.variant->lineCodes), forwardReceiver_(judges.forward),
      backwardReceiver_(judges.backward)
{
}

void ChannelTracker::emit(EventKind kind, CaptureTime time, Side side, int value, std::string text)
{
    sink_.event({kind, time, channel_, side, value, false, std::move(text)});
}

void ChannelTracker::updateListening()
{
    // A held clear-back waits for afterBlock's time as the register does.
    listening_.set(channel_, registerPhase_ || heldClearBack_ || (options_.audio && call_));
}

void ChannelTracker::lineChange(Side side, std::uint8_t abcd, CaptureTime since, bool initial)
{
    using Signal = LineSignalling::Signal;
    const bool valid = options_.variant->lineCodes.valid(abcd);
    // A held clear-back is reported before what follows it, at its own time:
    // once a change comes too late to withdraw it, and before any line
    // signal but an answer again.
    if (heldClearBack_ && since >= heldClearBack_->until)
        releaseHeldClearBack();
    const Signal signal = valid ? line_.change(side, abcd) : Signal::None;
    if (signal != Signal::ReAnswer && signal != Signal::None)
        releaseHeldClearBack();
    if (!initial)
        emit(EventKind::LineSignal, since, side, abcd);
    if (!valid) {
        // Once per code on a channel: a trunk that sends it goes on sending
        // it, and its line signals are listed anyway.
        const auto code = static_cast<std::uint16_t>(1U << abcd);
        if ((unknownCodesReported_ & code) == 0)
            emit(EventKind::Error, since, side, error::InvalidLineSignal,
                 "invalid line signal " + abcdText(abcd));
        unknownCodesReported_ |= code;
        return;
    }
    onSignal(signal, side, since);
}

void ChannelTracker::clearBack(Side side, CaptureTime since, bool forcedRelease)
{
    clearBack_ = since;
    const R2Timers &timers = options_.variant->timers;
    CaptureTime hold = calls::milliseconds(timers.meteringPulse);
    // A double answer (answer, clear-back, answer, each about the timer's
    // step) refuses a collect call.
    const CaptureTime doubleAnswerStep = 2 * calls::milliseconds(timers.doubleAnswer);
    const bool collectCall = call_ && call_->category &&
                             options_.variant->meaningII(*call_->category) == GroupII::CollectCall;
    const bool mayBeDoubleAnswer = !forcedRelease && collectCall && !clearedBackSinceAnswer_ &&
                                   call_->answer && since - *call_->answer <= doubleAnswerStep;
    if (mayBeDoubleAnswer)
        hold = std::max(hold, doubleAnswerStep);
    clearedBackSinceAnswer_ = true;
    heldClearBack_ = HeldClearBack{since, side, since + hold, mayBeDoubleAnswer, forcedRelease};
    // Where the variant does not meter calls, no answer again can withdraw it.
    if (hold > 0)
        updateListening();
    else
        releaseHeldClearBack();
}

void ChannelTracker::reAnswer(Side side, CaptureTime since)
{
    clearBack_.reset();
    if (!heldClearBack_) {
        emit(EventKind::LoggerStatus, since, side, status::ReAnswer);
        return;
    }
    // Still held, the clear-back is withdrawn: lineChange has reported one
    // that the answer came too late for.
    const bool refusal = heldClearBack_->mayBeDoubleAnswer;
    heldClearBack_.reset();
    updateListening();
    // A collect call's quick answer again is its refusal, even where the
    // variant meters calls with pulses as short.
    if (refusal)
        emit(EventKind::LoggerStatus, since, side, status::CollectCallRefused);
    else if (call_)
        ++call_->meteringPulses;
}

void ChannelTracker::releaseHeldClearBack()
{
    if (!heldClearBack_)
        return;
    emit(EventKind::LoggerStatus, heldClearBack_->since, heldClearBack_->side, status::ClearBack);
    if (heldClearBack_->forcedRelease)
        line_.keepForcedRelease();
    heldClearBack_.reset();
    updateListening();
}

void ChannelTracker::onSignal(LineSignalling::Signal signal, Side side, CaptureTime since)
{
    using Signal = LineSignalling::Signal;
    switch (signal) {
    case Signal::Seizure:
        startCall(side, since);
        break;
    case Signal::Answer:
        if (call_ && !call_->answer)
            call_->answer = since;
        clearedBackSinceAnswer_ = false;
        endRegisterPhase(since);
        emit(EventKind::LoggerStatus, since, side, status::Answer);
        break;
    case Signal::ClearBack:
        clearBack(side, since, false);
        break;
    case Signal::ReAnswer:
        reAnswer(side, since);
        break;
    case Signal::ClearForward:
        endRegisterPhase(since);
        if (call_) {
            call_->clear = clearBack_.value_or(since);
            call_->clearedBy = clearBack_ ? calls::Party::Called : calls::Party::Caller;
            if (call_->answer)
                emit(EventKind::LoggerStatus, since, side, status::AnsweredCallEnded);
        }
        if (!line_.inCall())
            endCall(since);
        break;
    case Signal::ForcedRelease:
        // The called side's exchange ends the call here, whether its
        // clear-back came first or not. Straight from the answer it is the
        // called side's clear, held as a clear-back is: an answer again soon
        // enough makes it a metering pulse.
        endRegisterPhase(since);
        if (clearBack_)
            break;
        if (call_ && call_->answer)
            clearBack(side, since, true);
        else
            clearBack_ = since;
        break;
    case Signal::Released:
        endCall(since);
        break;
    case Signal::SeizureAcknowledged:
    case Signal::Blocked:
    case Signal::Unblocked:
    case Signal::None:
        break;
    }
}

void ChannelTracker::startCall(Side forward, CaptureTime since)
{
    forwardSide_ = forward;
    call_ = calls::CallRecord{};
    call_->channel = channel_;
    call_->direction =
        forward == Side::Network ? calls::Direction::Incoming : calls::Direction::Outgoing;
    call_->seizure = since;
    call_->variant = options_.variant->name;
    register_ = RegisterDecoder(*options_.variant);
    forwardReceiver_.restart();
    backwardReceiver_.restart();
    registerPhase_ = true;
    callerIdSent_ = false;
    clearBack_.reset();
    clearedBackSinceAnswer_ = false;
    lastRegisterActivity_ = since;
    if (options_.audio)
        audio_.start();
    updateListening();
    sink_.callStarted(*call_);
    hearSinceSeizure(since);
}

void ChannelTracker::hearSinceSeizure(CaptureTime since)
{
    struct Replayed
    {
        Side side;
        MfReceiver::Onset onset;
    };
    std::vector<Replayed> replayed;
    for (const Side side : {forwardSide_, otherSide(forwardSide_)}) {
        MfReceiver &receiver = side == forwardSide_ ? forwardReceiver_ : backwardReceiver_;
        recent_.of(side).replay(channel_, since,
                                [&](const std::uint8_t *samples, std::ptrdiff_t stride, int count,
                                    CaptureTime firstTime) {
                                    receiver.push(samples, stride, count, firstTime,
                                                  [&](int, MfReceiver::Onset onset) {
                                                      replayed.push_back({side, onset});
                                                  });
                                });
    }
    // In the order they began, as both directions' frames came.
    std::ranges::stable_sort(replayed, {}, [](const Replayed &each) { return each.onset.time; });
    for (const Replayed &each : replayed)
        hear(each.side, each.onset);
}

void ChannelTracker::endCall(CaptureTime since)
{
    if (!call_)
        return;
    call_->end = since;
    closeCall();
}

void ChannelTracker::closeCall()
{
    releaseHeldClearBack();
    if (options_.audio)
        audio_.finish(*call_, sink_);
    sink_.callEnded(*call_);
    call_.reset();
    registerPhase_ = false;
    updateListening();
}

void ChannelTracker::registerSignal(Side side, bool forward, MfReceiver::Onset onset)
{
    emit(EventKind::Digit, onset.time, side, mfCharacter(onset.signal));
    lastRegisterActivity_ = onset.time;
    if (forward)
        register_.forwardSignal(onset.signal);
    else
        register_.backwardSignal(onset.signal);

    const RegisterDecoder::Result &result = register_.result();
    call_->dialledNumber = result.dialledNumber;
    call_->callingNumber = result.callingNumber;
    call_->callingNumberRestricted = result.callingNumberRestricted;
    call_->category = result.category;
    call_->bSignal = result.bSignal;
    if (!register_.finished())
        return;
    endRegisterPhase(onset.time);
    // The window hears a B signal as the logger status of its meaning.
    if (const GroupB meaning = options_.variant->meaningB(*result.bSignal);
        meaning != GroupB::Unused)
        emit(EventKind::LoggerStatus, onset.time, side, static_cast<int>(meaning));
}

void ChannelTracker::emitCallerId(CaptureTime time)
{
    if (callerIdSent_ || !call_ ||
        (call_->callingNumber.empty() && !call_->callingNumberRestricted))
        return;
    callerIdSent_ = true;
    emit(EventKind::CallerId, time, forwardSide_, 0,
         call_->callingNumberRestricted ? "restricted" : call_->callingNumber);
}

void ChannelTracker::endRegisterPhase(CaptureTime time)
{
    if (!registerPhase_)
        return;
    registerPhase_ = false;
    if (call_)
        sink_.registerEnded(*call_);
    emitCallerId(time);
    updateListening();
}

void ChannelTracker::afterBlock(CaptureTime now)
{
    if (options_.audio && call_)
        audio_.deliver(*call_, sink_);
    // An answer again that began before the hold's end is reported a little
    // after it, dated back: the hold lasts until it would have come.
    if (heldClearBack_ && now > heldClearBack_->until + CasReceiver::kLatestReport)
        releaseHeldClearBack();
    if (registerPhase_ && now - lastRegisterActivity_ > options_.registerTimeout) {
        emit(EventKind::Error, now, forwardSide_, error::RegisterTimeout,
             "MF register signalling timed out");
        endRegisterPhase(now);
    }
}

void ChannelTracker::finish()
{
    releaseHeldClearBack();
    // A call still open ends without an end of its own.
    if (call_)
        closeCall();
}

} // namespace e1
