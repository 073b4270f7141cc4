// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>

namespace e1 {

// Frame alignment from TS0 (G.706): the alignment word in frame N, bit 2 set
// in N+1, the word again in N+2; lost after three bad words in a row. Also
// follows the remote alarm (A bit) while aligned and the words are good, so
// that unframed ones do not pass for it.
class FrameAligner final
{
public:
    // Takes TS0 of each frame in order; true when the frame lies in alignment.
    bool push(std::uint8_t ts0);
    bool aligned() const { return state_ == State::Aligned; }
    bool remoteAlarm() const { return remoteAlarm_; }
    // The last frame pushed, in alignment, carries the alignment word.
    bool alignmentFrame() const { return alignmentFrame_; }
    void reset();

private:
    enum class State { Searching, SawWord, SawNonWord, Aligned };

    void search(std::uint8_t ts0);
    void followRemoteAlarm(std::uint8_t ts0);

    State state_ = State::Searching;
    bool expectWord_ = false;
    bool alignmentFrame_ = false;
    int badWords_ = 0;
    bool remoteAlarm_ = false;
    int remoteAlarmRun_ = 0;
};

} // namespace e1
