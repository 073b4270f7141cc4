// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/signalling/linecodes.h"
#include "e1/types.h"

#include <cstdint>
#include <optional>

namespace e1 {

// The R2 line signalling of one channel, seen from the middle of the line:
// the stable ABCD states of both directions in, the meaning of each change
// out. The side that leaves idle with a seizure is the forward side.
class LineSignalling final
{
public:
    enum class Signal {
        None,
        Seizure,
        SeizureAcknowledged,
        Answer,
        ClearBack,
        ReAnswer,
        ClearForward,
        ForcedRelease,
        Released, // back to idle after a call
        Blocked,
        Unblocked,
    };

    explicit LineSignalling(const LineCodes &codes = {}) : codes_(codes) {}

    Signal change(Side side, std::uint8_t abcd);

    // The forward side of the call in progress.
    std::optional<Side> forward() const { return forward_; }
    bool inCall() const { return forward_.has_value(); }

    // A forced release straight from the answer may be a metering pulse:
    // until this is called, an answer after it is ReAnswer. Once it has
    // lasted too long for a pulse, the call stays released: the backward
    // side is not heard again until the forward side clears.
    void keepForcedRelease();

private:
    enum class State {
        Unknown, // a state met at the start of the capture, until both sides are idle
        Idle,
        Blocked,
        Seized,
        Acknowledged,
        Answered,
        ClearedBack,
        ForcedReleaseFromAnswer, // until keepForcedRelease(): an answer may follow
        ForcedRelease,
        ClearedForward,
    };

    Signal fromIdle(Side side, std::uint8_t abcd);
    Signal fromForward(std::uint8_t abcd);
    Signal fromBackward(std::uint8_t abcd);
    // The backward side releases the call before the answer or after its
    // clear-back (straight from the answer, ForcedReleaseFromAnswer).
    Signal forcedRelease(std::uint8_t abcd);
    Signal releaseWhenIdle();
    bool bothIdle() const;

    LineCodes codes_;
    State state_ = State::Unknown;
    std::optional<Side> forward_;
    std::optional<Side> blockedBy_;
    std::optional<std::uint8_t> abcd_[2];
};

} // namespace e1
