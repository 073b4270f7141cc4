// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/decoder/decodersink.h"

#include <vector>

namespace e1decode {

// Hands everything to each of several sinks.
class FanoutSink final : public e1::DecoderSink
{
public:
    void add(e1::DecoderSink &sink) { sinks_.push_back(&sink); }
    void event(const e1::Event &event) override
    {
        for (auto *sink : sinks_)
            sink->event(event);
    }
    void callStarted(const calls::CallRecord &call) override
    {
        for (auto *sink : sinks_)
            sink->callStarted(call);
    }
    void callAudio(const calls::CallRecord &call, std::span<const std::uint8_t> fromNetwork,
                   std::span<const std::uint8_t> fromPbx) override
    {
        for (auto *sink : sinks_)
            sink->callAudio(call, fromNetwork, fromPbx);
    }
    void callEnded(const calls::CallRecord &call) override
    {
        for (auto *sink : sinks_)
            sink->callEnded(call);
    }

private:
    std::vector<e1::DecoderSink *> sinks_;
};

} // namespace e1decode
