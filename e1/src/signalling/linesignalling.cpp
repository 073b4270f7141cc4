// SPDX-License-Identifier: Apache-2.0
#include "signalling/linesignalling.h"

namespace e1 {

bool LineSignalling::bothIdle() const
{
    return abcd_[0] == codes_.idle && abcd_[1] == codes_.idle;
}

LineSignalling::Signal LineSignalling::releaseWhenIdle()
{
    if (!bothIdle())
        return Signal::None;
    state_ = State::Idle;
    forward_.reset();
    return Signal::Released;
}

LineSignalling::Signal LineSignalling::fromIdle(Side side, std::uint8_t abcd)
{
    if (abcd == codes_.seizure) {
        state_ = State::Seized;
        forward_ = side;
        return Signal::Seizure;
    }
    if (abcd == codes_.blocked) {
        state_ = State::Blocked;
        blockedBy_ = side;
        return Signal::Blocked;
    }
    return Signal::None;
}

LineSignalling::Signal LineSignalling::fromForward(std::uint8_t abcd)
{
    if (abcd != codes_.idle)
        return Signal::None;
    switch (state_) {
    case State::Seized:
    case State::Acknowledged:
    case State::Answered:
    case State::ClearedBack:
    case State::ForcedReleaseFromAnswer:
    case State::ForcedRelease:
        state_ = State::ClearedForward;
        return Signal::ClearForward;
    default:
        return Signal::None;
    }
}

LineSignalling::Signal LineSignalling::forcedRelease(std::uint8_t abcd)
{
    if (abcd != codes_.forcedRelease)
        return Signal::None;
    state_ = State::ForcedRelease;
    return Signal::ForcedRelease;
}

LineSignalling::Signal LineSignalling::fromBackward(std::uint8_t abcd)
{
    switch (state_) {
    case State::Seized:
        if (abcd == codes_.seizureAcknowledged) {
            state_ = State::Acknowledged;
            return Signal::SeizureAcknowledged;
        }
        // An answer whose acknowledgement was missed.
        if (abcd == codes_.answer) {
            state_ = State::Answered;
            return Signal::Answer;
        }
        return Signal::None;
    case State::Acknowledged:
        if (abcd == codes_.answer) {
            state_ = State::Answered;
            return Signal::Answer;
        }
        return forcedRelease(abcd);
    case State::Answered:
        if (abcd == codes_.clearBack) {
            state_ = State::ClearedBack;
            return Signal::ClearBack;
        }
        if (abcd == codes_.forcedRelease) {
            state_ = State::ForcedReleaseFromAnswer;
            return Signal::ForcedRelease;
        }
        return Signal::None;
    case State::ForcedReleaseFromAnswer:
        if (abcd == codes_.answer) {
            state_ = State::Answered;
            return Signal::ReAnswer;
        }
        return Signal::None;
    case State::ClearedBack:
        if (abcd == codes_.answer) {
            state_ = State::Answered;
            return Signal::ReAnswer;
        }
        return forcedRelease(abcd);
    case State::ClearedForward:
        return releaseWhenIdle();
    default:
        return Signal::None;
    }
}

void LineSignalling::keepForcedRelease()
{
    if (state_ == State::ForcedReleaseFromAnswer)
        state_ = State::ForcedRelease;
}

LineSignalling::Signal LineSignalling::change(Side side, std::uint8_t abcd)
{
    abcd_[sideIndex(side)] = abcd;
    switch (state_) {
    case State::Unknown:
        if (bothIdle())
            state_ = State::Idle;
        return Signal::None;
    case State::Idle:
        return fromIdle(side, abcd);
    case State::Blocked:
        if (side == blockedBy_ && abcd == codes_.idle) {
            state_ = State::Idle;
            blockedBy_.reset();
            return Signal::Unblocked;
        }
        return Signal::None;
    default:
        break;
    }
    if (side == *forward_) {
        const Signal signal = fromForward(abcd);
        if (signal == Signal::ClearForward && bothIdle()) {
            // The backward side was already idle: nothing more to wait for.
            state_ = State::Idle;
            forward_.reset();
        }
        return signal;
    }
    return fromBackward(abcd);
}

} // namespace e1
