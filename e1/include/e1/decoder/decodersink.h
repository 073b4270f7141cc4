// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callrecord/callrecord.h"
#include "e1/decoder/events.h"

#include <cstdint>
#include <span>

namespace e1 {

// What a decoder reports. Calls arrive as callStarted, audio blocks while
// they last (only when the decoder is asked for audio), then callEnded:
// at the return to idle, or at finish() for a call still open (end unset).
class DecoderSink
{
public:
    virtual ~DecoderSink() = default;
    virtual void event(const Event &) {}
    virtual void callStarted(const calls::CallRecord &) {}
    // The register phase is over (B signal, answer, clear or time-out): the
    // numbers are as complete as they will be. Comes before the caller id.
    virtual void registerEnded(const calls::CallRecord &) {}
    // A-law, the same number of samples from each direction, in time order.
    virtual void callAudio(const calls::CallRecord &, std::span<const std::uint8_t> /*fromNetwork*/,
                           std::span<const std::uint8_t> /*fromPbx*/)
    {
    }
    virtual void callEnded(const calls::CallRecord &) {}
};

} // namespace e1
