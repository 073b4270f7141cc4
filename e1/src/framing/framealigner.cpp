// SPDX-License-Identifier: Apache-2.0
#include "e1/framing/framealigner.h"

#include "e1/framing/timeslotzero.h"

namespace e1 {

namespace {
constexpr int kBadWordsForLoss = 3;
// The A bit must agree in this many non-alignment words before it counts.
constexpr int kRemoteAlarmConfirmations = 2;
} // namespace

void FrameAligner::reset()
{
    *this = FrameAligner();
}

void FrameAligner::search(std::uint8_t ts0)
{
    switch (state_) {
    case State::Searching:
        if (ts0::isAlignmentWord(ts0))
            state_ = State::SawWord;
        break;
    case State::SawWord:
        state_ = ts0::isNonAlignmentWord(ts0) ? State::SawNonWord
                 : ts0::isAlignmentWord(ts0)  ? State::SawWord
                                              : State::Searching;
        break;
    case State::SawNonWord:
        if (ts0::isAlignmentWord(ts0)) {
            state_ = State::Aligned;
            expectWord_ = false;
            badWords_ = 0;
        } else {
            state_ = State::Searching;
        }
        break;
    case State::Aligned:
        break;
    }
}

void FrameAligner::followRemoteAlarm(std::uint8_t ts0)
{
    const bool alarm = (ts0 & ts0::kRemoteAlarmBit) != 0;
    if (alarm == remoteAlarm_) {
        remoteAlarmRun_ = 0;
    } else if (++remoteAlarmRun_ >= kRemoteAlarmConfirmations) {
        remoteAlarm_ = alarm;
        remoteAlarmRun_ = 0;
    }
}

bool FrameAligner::push(std::uint8_t ts0)
{
    if (state_ != State::Aligned) {
        search(ts0);
        alignmentFrame_ = state_ == State::Aligned;
        return alignmentFrame_;
    }
    if (expectWord_) {
        if (ts0::isAlignmentWord(ts0)) {
            badWords_ = 0;
        } else if (++badWords_ >= kBadWordsForLoss) {
            state_ = State::Searching;
            remoteAlarm_ = false;
            remoteAlarmRun_ = 0;
            return false;
        }
    } else if (badWords_ == 0 && ts0::isNonAlignmentWord(ts0)) {
        followRemoteAlarm(ts0);
    }
    alignmentFrame_ = expectWord_;
    expectWord_ = !expectWord_;
    return true;
}

} // namespace e1
