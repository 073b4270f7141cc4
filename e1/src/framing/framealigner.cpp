// SPDX-License-Identifier: Apache-2.0
#include "framing/framealigner.h"

namespace e1 {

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

} // namespace e1
