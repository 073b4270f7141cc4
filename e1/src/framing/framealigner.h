// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "framing/timeslotzero.h"

#include <cstdint>

namespace e1 {

// Frame alignment from TS0 (G.706): the alignment word in frame N, bit 2 set
// in N+1, the word again in N+2; lost after three bad words in a row. Also
// follows the remote alarm (A bit) while aligned and the words are good, so
// that unframed ones do not pass for it.
class FrameAligner final
{
public:
    // Takes TS0 of each frame in order; true when the frame lies in
    // alignment. Inline: it runs for every frame.
    bool push(std::uint8_t ts0)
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
    bool aligned() const { return state_ == State::Aligned; }
    bool remoteAlarm() const { return remoteAlarm_; }
    // The last frame pushed, in alignment, carries the alignment word.
    bool alignmentFrame() const { return alignmentFrame_; }
    void reset();

private:
    enum class State { Searching, SawWord, SawNonWord, Aligned };

    static constexpr int kBadWordsForLoss = 3;
    // The A bit must agree in this many non-alignment words before it counts.
    static constexpr int kRemoteAlarmConfirmations = 2;

    void search(std::uint8_t ts0);
    void followRemoteAlarm(std::uint8_t ts0)
    {
        const bool alarm = (ts0 & ts0::kRemoteAlarmBit) != 0;
        if (alarm == remoteAlarm_) {
            remoteAlarmRun_ = 0;
        } else if (++remoteAlarmRun_ >= kRemoteAlarmConfirmations) {
            remoteAlarm_ = alarm;
            remoteAlarmRun_ = 0;
        }
    }

    State state_ = State::Searching;
    bool expectWord_ = false;
    bool alignmentFrame_ = false;
    int badWords_ = 0;
    bool remoteAlarm_ = false;
    int remoteAlarmRun_ = 0;
};

} // namespace e1
