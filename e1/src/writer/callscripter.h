// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/signalling/r2variants.h"
#include "e1/writer/captureplan.h"
#include "e1/writer/registerexchanges.h"
#include "e1/writer/timeline.h"

#include <random>

namespace e1 {

// Plays calls onto a timeline as a pair of R2 registers and line circuits
// would: line signals, compelled MF cycles with operate and release times
// that vary from cycle to cycle, ringback, conversation and clearing.
class CallScripter final
{
public:
    // start: the capture time of the timeline's first frame.
    CallScripter(Timeline &timeline, CaptureTime start, std::uint32_t seed,
                 const R2Variant &variant = kBrazil, RegisterStyle registers = {});

    // Throws std::invalid_argument for a call that cannot be played.
    WrittenCall play(const CallPlan &call);
    void block(const BlockingPlan &blocking);

private:
    // A compelled cycle from frame at; returns when the next one may start.
    std::int64_t compelled(const CallPlan &call, std::int64_t at, RegisterExchange exchange);
    std::int64_t pulsed(const CallPlan &call, std::int64_t at, int backward);
    std::int64_t conversation(const CallPlan &call, std::int64_t answer);
    std::int64_t randomMs(int low, int high);
    // One step of a compelled cycle, in the registers' style.
    std::int64_t step() { return randomMs(registers_.stepMinMs, registers_.stepMaxMs); }
    std::shared_ptr<AudioSource> tone(bool forward, int signal) const;
    void send(const CallPlan &call, bool forward, std::int64_t frame, std::uint8_t abcd);

    CaptureTime timeOf(std::int64_t frame) const { return start_ + frame * kFrameMicros; }

    Timeline &timeline_;
    CaptureTime start_;
    std::mt19937 random_;
    const R2Variant &variant_;
    const LineCodes &codes_;
    RegisterStyle registers_;
};

} // namespace e1
