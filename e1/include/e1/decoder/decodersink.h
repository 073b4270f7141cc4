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
// Every callback is pure, and stays so: a sink that hands the reports on
// (e1decode's FanoutSink) implements this interface, so that it cannot be
// built without forwarding a callback added here. A sink that needs only
// some reports derives from DecoderSink.
class DecoderReports
{
public:
    virtual ~DecoderReports() = default;
    virtual void event(const Event &event) = 0;
    virtual void callStarted(const calls::CallRecord &call) = 0;
    // The register phase is over (B signal, answer, clear or time-out): the
    // numbers are as complete as they will be. Comes before the caller id.
    virtual void registerEnded(const calls::CallRecord &call) = 0;
    // A-law, the same number of samples from each direction, in time order.
    virtual void callAudio(const calls::CallRecord &call, std::span<const std::uint8_t> fromNetwork,
                           std::span<const std::uint8_t> fromPbx) = 0;
    virtual void callEnded(const calls::CallRecord &call) = 0;
};

// A sink that takes the reports it needs and drops the others.
class DecoderSink : public DecoderReports
{
public:
    void event(const Event &) override {}
    void callStarted(const calls::CallRecord &) override {}
    void registerEnded(const calls::CallRecord &) override {}
    void callAudio(const calls::CallRecord &, std::span<const std::uint8_t>,
                   std::span<const std::uint8_t>) override
    {
    }
    void callEnded(const calls::CallRecord &) override {}
};

} // namespace e1
