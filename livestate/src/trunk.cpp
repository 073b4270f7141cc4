// SPDX-License-Identifier: Apache-2.0
#include "livestate/trunk.h"

#include <algorithm>

namespace livestate {

namespace {

// R2's line signals in their A and B bits; C and D are fixed.
constexpr int kIdle = 0b10;
constexpr int kSeized = 0b00;
constexpr int kAnswered = 0b01; // the called side's
constexpr int kBothBits = 0b11; // acknowledgement, clear-back or blocking

// Values of status that loggerStatus acts on besides the B signals 1 to 7. Any other value is
// recorded as an event without moving the channel.
constexpr int kClearBack = 20;
constexpr int kReAnswer = 21;
constexpr int kAnswer = 22;
constexpr int kAnsweredCallEnded = 23;

// The events a long call keeps from its start; the rest are its newest.
constexpr std::size_t kFirstEventsKept = 20;
// Seconds judged at one tick at most: a clock that jumps further starts
// again from its new time.
constexpr calls::Time kLongestGap = calls::seconds(24 * 60 * 60);

// The side that seized the channel: 0 for an incoming call, 1 for an outgoing one, the reverse of
// the choice made in callBegins. A channel without a direction counts as 0.
int forwardSide(const Channel &channel)
{
    return channel.direction == calls::Direction::Outgoing ? 1 : 0;
}

// Seconds 65 and 125 both give slot 5, so the slot about to be filled holds the counts of exactly
// 60 seconds before.
std::size_t secondIndex(calls::Time start)
{
    return static_cast<std::size_t>((start / calls::kMicrosPerSecond) % 60);
}

} // namespace

// The spans are numbered 1 and 2 in the order of the array, which spanNumbered relies on.
Trunk::Trunk(int number, std::string name, TrunkReports reports)
    : number_(number), name_(std::move(name)),
      reports_(std::move(reports)), spans_{Span(number, 1), Span(number, 2)}
{
}

// Numbers start at 1 and the array at 0. A number out of range gives null, on which the callers
// drop the event before it can touch the clock or any state.
Channel *Trunk::channelNumbered(int number)
{
    return number >= 1 && number <= kChannels ? &channels_[static_cast<std::size_t>(number - 1)]
                                              : nullptr;
}

Span *Trunk::spanNumbered(int number)
{
    return number >= 1 && number <= kSpans ? &spans_[static_cast<std::size_t>(number - 1)]
                                           : nullptr;
}

// Channels and spans draw from one counter, so a single number tells a reader of trunkJson what is
// new in both. A change made without touch() would be missed by partial updates.
void Trunk::touch(Channel &channel)
{
    channel.version = ++version_;
}

void Trunk::touch(Span &span)
{
    span.version = ++version_;
}

void Trunk::record(Channel &channel, ChannelEvent event)
{
    // When full, the event just after the first 20 goes: the start of the call stays, and the gap
    // moves through the middle. kMostEvents must be above kFirstEventsKept, or there would be
    // nothing at that place to erase.
    if (channel.events.size() >= Channel::kMostEvents)
        channel.events.erase(channel.events.begin() + kFirstEventsKept);
    channel.events.push_back(std::move(event));
    touch(channel);
}

// A repeated signal leaves since alone, so it keeps telling when the state was entered.
void Trunk::moveTo(Channel &channel, ChannelState state, calls::Time at)
{
    if (channel.state == state)
        return;
    channel.state = state;
    channel.since = at;
    touch(channel);
}

// Clears what the last call left behind, events included. The callers therefore record their own
// event afterwards; recorded earlier, the signal that began the call would be lost.
void Trunk::callBegins(Channel &channel, calls::Time at, int seizingSide)
{
    channel.direction = seizingSide == 0 ? calls::Direction::Incoming : calls::Direction::Outgoing;
    channel.digits.clear();
    channel.callingNumber.clear();
    channel.dialledNumber.clear();
    channel.bSignal.reset();
    channel.answered.reset();
    channel.events.clear();
    moveTo(channel, ChannelState::Seized, at);
}

// Digits, numbers and the answer time stay in the channel until the next call begins; channelJson
// keeps them from view by testing the state.
void Trunk::callEnds(Channel &channel, calls::Time at)
{
    ++callsEnded_;
    if (channel.answered)
        ++callsAnswered_;
    moveTo(channel, ChannelState::Free, at);
}

void Trunk::lineSignal(calls::Time at, int side, int number, int abcd)
{
    Channel *channel = channelNumbered(number);
    if (!channel || (side != 0 && side != 1))
        return;
    // Time moves first in each event handler, so the seconds that have passed are judged by the
    // alarms and counts that stood then, not by what this event changes.
    tick(at);
    // A and B are the upper two of the four bits: 0b1001 gives 0b10, idle, and 0b0101 gives 0b01,
    // answered.
    const int ab = (abcd >> 2) & 0b11;
    channel->ab[side] = ab;
    const int other = channel->ab[1 - side];
    // Outside a call, a seizure from either side begins one, and that side sets the direction.
    // Free needs both sides idle; one side at 0b11 against an idle one means blocked.
    if (!inCall(channel->state)) {
        if (ab == kSeized)
            callBegins(*channel, at, side);
        else if (ab == kIdle && other == kIdle)
            moveTo(*channel, ChannelState::Free, at);
        else if ((ab == kBothBits && other == kIdle) || (ab == kIdle && other == kBothBits))
            moveTo(*channel, ChannelState::Blocked, at);
    } else if (ab == kIdle && other == kIdle) {
        callEnds(*channel, at);
    } else if (side == forwardSide(*channel)) {
        // The caller's side has let go, but the call ends only when the other side is idle too, in
        // the branch above.
        if (ab == kIdle)
            moveTo(*channel, ChannelState::Clearing, at);
    } else if (ab == kAnswered && channel->ab[side ^ 1] == kSeized) {
        // The first answer is kept, so a re-answer after a clear-back does not restart the call's
        // answered time.
        if (!channel->answered)
            channel->answered = at;
        moveTo(*channel, ChannelState::Talking, at);
    } else if ((ab == kBothBits && channel->answered) || ab == kSeized || ab == kIdle) {
        // The called party hung up (clear-back), forced the release, or
        // went idle first.
        moveTo(*channel, ChannelState::Clearing, at);
    }
    record(*channel, {at, ChannelEvent::Kind::LineSignal, side, abcd, {}});
}

void Trunk::digit(calls::Time at, int side, int number, char digit)
{
    Channel *channel = channelNumbered(number);
    if (!channel || (side != 0 && side != 1))
        return;
    tick(at);
    // A digit on a channel with no call means its seizure was not seen; the call begins here, with
    // the digit's sender taken as the calling side.
    if (!inCall(channel->state))
        callBegins(*channel, at, side);
    // Digits from the other side are kept as events but are no part of the number dialled.
    if (side == forwardSide(*channel))
        channel->digits.push_back(digit);
    if (channel->state == ChannelState::Seized)
        moveTo(*channel, ChannelState::Dialling, at);
    record(*channel, {at, ChannelEvent::Kind::Digit, side, static_cast<unsigned char>(digit), {}});
}

void Trunk::callerId(calls::Time at, int side, int number, const std::string &callingNumber)
{
    Channel *channel = channelNumbered(number);
    if (!channel || (side != 0 && side != 1))
        return;
    tick(at);
    channel->callingNumber = callingNumber;
    record(*channel, {at, ChannelEvent::Kind::CallerId, side, 0, callingNumber});
}

void Trunk::loggerStatus(calls::Time at, int number, int status)
{
    Channel *channel = channelNumbered(number);
    if (!channel)
        return;
    tick(at);
    if (status >= 1 && status <= 7) {
        // A status carries no side, so a call that first shows itself here is taken as incoming;
        // callIdentified can set the direction later.
        if (!inCall(channel->state))
            callBegins(*channel, at, 0);
        channel->bSignal = status;
        if (channel->state == ChannelState::Seized || channel->state == ChannelState::Dialling)
            moveTo(*channel, ChannelState::Ringing, at);
    } else if (status == kClearBack && channel->state == ChannelState::Talking) {
        moveTo(*channel, ChannelState::Clearing, at);
    } else if (status == kReAnswer && channel->state == ChannelState::Clearing &&
               channel->answered) {
        moveTo(*channel, ChannelState::Talking, at);
    } else if (status == kAnswer && inCall(channel->state)) {
        if (!channel->answered)
            channel->answered = at;
        moveTo(*channel, ChannelState::Talking, at);
    } else if (status == kAnsweredCallEnded && inCall(channel->state)) {
        callEnds(*channel, at);
    }
    record(*channel, {at, ChannelEvent::Kind::LoggerStatus, 0, status, {}});
}

void Trunk::callIdentified(calls::Time at, int number, calls::Direction direction,
                           const std::string &callingNumber, const std::string &dialledNumber)
{
    Channel *channel = channelNumbered(number);
    if (!channel)
        return;
    tick(at);
    if (!inCall(channel->state))
        callBegins(*channel, at, direction == calls::Direction::Incoming ? 0 : 1);
    // Set even when the call had begun already, since a direction guessed from the first signal
    // gives way to the one identified.
    channel->direction = direction;
    channel->callingNumber = callingNumber;
    channel->dialledNumber = dialledNumber;
    touch(*channel);
}

void Trunk::alarm(calls::Time at, int number, int code, bool on)
{
    Span *span = spanNumbered(number);
    if (!span)
        return;
    tick(at);
    if (code == kSlipCode) {
        // Counted twice on purpose: slipsNow_ is judged when the second closes, while the minute's
        // total shows the slip at once.
        ++slipsNow_[static_cast<std::size_t>(number - 1)];
        ++span->slipsLastMinute;
        touch(*span);
        return;
    }
    const std::optional<AlarmKind> kind = alarmKindOfCode(code);
    // An alarm reported again in the state it already has changes nothing, so it opens no second
    // interval and sends no second report.
    if (!kind || span->alarms.has(*kind) == on)
        return;
    span->alarms.set(*kind, on);
    span->alarmSince[static_cast<std::size_t>(*kind)] = at;
    // Remembered for the open second, so that a defect that comes and goes within it still marks
    // that second when it closes.
    if (on && isDefect(*kind))
        defectNow_[static_cast<std::size_t>(number - 1)] = true;
    touch(*span);
    if (on) {
        if (intervals_.size() >= kMostIntervals)
            intervals_.pop_front();
        intervals_.push_back({number_, number, *kind, at, std::nullopt});
        if (reports_.alarm)
            reports_.alarm(intervals_.back());
    } else {
        // Searched from the newest back. The interval may have been dropped to keep the list
        // within kMostIntervals; the end is then still reported, with its start set to the same
        // time.
        const auto open = std::find_if(intervals_.rbegin(), intervals_.rend(), [&](const auto &i) {
            return i.span == number && i.kind == *kind && !i.end;
        });
        AlarmInterval ended =
            open != intervals_.rend() ? *open : AlarmInterval{number_, number, *kind, at, {}};
        // A clock that stepped back would otherwise give an end before the start.
        ended.end = std::max(at, ended.start);
        if (open != intervals_.rend())
            open->end = ended.end;
        if (reports_.alarm)
            reports_.alarm(ended);
    }
    // A trunk that loses its signal loses its calls: a board ends them at
    // once, and whatever the line signals come back as begins anew.
    if (on && *kind == AlarmKind::LossOfSignal)
        for (Channel &channel : channels_) {
            if (inCall(channel.state))
                callEnds(channel, at);
            // Both sides are set to idle, so that a later signal is not judged against bits from
            // before the loss.
            channel.ab[0] = channel.ab[1] = kIdle;
        }
    if (takesSignalling(*kind))
        signallingChanged(at);
}

void Trunk::signallingChanged(calls::Time)
{
    // Worked out anew from every alarm of both spans, because clearing one must not clear the mark
    // while another still takes the signalling. The result applies to all channels alike.
    bool lost = false;
    for (const Span &span : spans_)
        for (const AlarmKind kind : kAlarmKinds)
            lost = lost || (span.alarms.has(kind) && takesSignalling(kind));
    for (Channel &channel : channels_) {
        if (channel.signallingLost != lost) {
            channel.signallingLost = lost;
            touch(channel);
        }
    }
}

void Trunk::crcErrors(calls::Time at, int number, std::int64_t count)
{
    Span *span = spanNumbered(number);
    if (!span || count <= 0)
        return;
    tick(at);
    crcNow_[static_cast<std::size_t>(number - 1)] += count;
    span->crcLastMinute += count;
    touch(*span);
}

void Trunk::closeSecond(calls::Time start)
{
    for (std::size_t i = 0; i < spans_.size(); ++i) {
        Span &span = spans_[i];
        bool defect = defectNow_[i];
        for (const AlarmKind kind : kAlarmKinds)
            defect = defect || (span.alarms.has(kind) && isDefect(kind));
        span.seconds.second(start, crcNow_[i], slipsNow_[i], defect);
        const std::size_t slot = secondIndex(start);
        // Taken before the slot is overwritten. If the slot held 3 errors and this second had 2,
        // the total stood at 5 and falls to 2, the 2 having been added as they came. A rise was
        // touched then, so only a fall needs it here.
        const std::int64_t leaving = span.crcBySecond[slot] + span.slipsBySecond[slot];
        span.crcLastMinute -= span.crcBySecond[slot];
        span.slipsLastMinute -= span.slipsBySecond[slot];
        span.crcBySecond[slot] = crcNow_[i];
        span.slipsBySecond[slot] = slipsNow_[i];
        if (leaving > 0)
            touch(span);
        crcNow_[i] = 0;
        slipsNow_[i] = 0;
        defectNow_[i] = false;
        if (reports_.quarter)
            for (const ErrorCounts &counts : span.seconds.takeFinished())
                reports_.quarter(counts);
    }
}

void Trunk::tick(calls::Time now)
{
    lastHeard_ = std::max(lastHeard_, now);
    // Rounds down to the whole second, before zero as well: 12.7 s gives 12 s and -0.3 s gives -1
    // s, where a plain remainder would round up to 0.
    const calls::Time second =
        now - ((now % calls::kMicrosPerSecond) + calls::kMicrosPerSecond) % calls::kMicrosPerSecond;
    // On the first call, or after a jump of more than a day either way, counting starts at the new
    // second and none between are closed.
    if (!second_ || second - *second_ > kLongestGap || second < *second_ - kLongestGap) {
        second_ = second;
        return;
    }
    // With second_ at 10 s and now at 12.7 s, seconds 10 and 11 are closed and 12 stays open.
    // After a small step back the loop does not run, so no second is judged twice.
    for (; *second_ < second; *second_ += calls::kMicrosPerSecond)
        closeSecond(*second_);
}

// Closes the seconds already over before the spans finish their counts, then hands over what that
// completed; it belongs after the last event.
void Trunk::finish(calls::Time now)
{
    tick(now);
    for (Span &span : spans_) {
        span.seconds.finish();
        if (reports_.quarter)
            for (const ErrorCounts &counts : span.seconds.takeFinished())
                reports_.quarter(counts);
    }
}

} // namespace livestate
